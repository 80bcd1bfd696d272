// Token variables and key events are written as numbers in one place only,
// host/tokens.h; the gauges, the simulation, the replays and the tests say
// their names. This reads the sources and names each number written in the
// forms a gauge, the model or a test would use it: a key event's number
// anywhere, a module variable `{769}`, `variable(769` or `with_source(..., 769)`, and a list of three or
// more different token numbers (a refresh order; a colour {120, 120, 120} is not).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/tokens.h"

namespace {

namespace fs = std::filesystem;

const fs::path ROOT = GAUGE_SOURCE_DIR;

std::string without_comments(const std::string& line) {
    auto at = line.find("//");
    return at == std::string::npos ? line : line.substr(0, at);
}

// "file:line: what" for every number written where a name belongs.
std::vector<std::string> numbers_written(const fs::path& file) {
    static const std::regex hex(R"(\b0x([0-9a-fA-F]+)u?\b)");
    static const std::regex one_var(R"(\{\s*(\d+)\s*\})");
    static const std::regex variable_call(R"((?:variable\(|with_source\(.*,)\s*(\d+)\s*[,)])");
    static const std::regex list(R"(\{\s*(\d+(?:\s*,\s*\d+){2,})\s*\})");
    std::set<uint32_t> tokens, keys;
    for (const sim::TokenInfo& t : sim::tokens()) tokens.insert(t.id);
    for (const sim::KeyEventInfo& k : sim::key_events()) keys.insert(k.id);

    std::ifstream in(file);
    std::stringstream whole;
    int number = 0;
    std::vector<std::string> found;
    auto note = [&](const std::string& what) {
        found.push_back(fs::relative(file, ROOT).string() + ":" + std::to_string(number) + ": " + what);
    };
    // Lists may run over lines: join the file without its comments, and count
    // lines by the newlines kept.
    std::string source;
    for (std::string line; std::getline(in, line);) source += without_comments(line) + "\n";
    auto line_of = [&](std::ptrdiff_t at) {
        return 1 + static_cast<int>(std::count(source.begin(), source.begin() + at, '\n'));
    };

    for (auto it = std::sregex_iterator(source.begin(), source.end(), hex); it != std::sregex_iterator(); ++it) {
        uint32_t value = static_cast<uint32_t>(std::stoull((*it)[1].str(), nullptr, 16));
        if (keys.count(value)) number = line_of(it->position()), note("key event " + it->str());
    }
    for (const std::regex* form : {&one_var, &variable_call})
        for (auto it = std::sregex_iterator(source.begin(), source.end(), *form); it != std::sregex_iterator(); ++it)
            if (tokens.count(static_cast<uint32_t>(std::stoul((*it)[1].str()))))
                number = line_of(it->position()), note("token " + it->str());
    for (auto it = std::sregex_iterator(source.begin(), source.end(), list); it != std::sregex_iterator(); ++it) {
        std::stringstream items((*it)[1].str());
        std::set<uint32_t> distinct;
        bool all_tokens = true;
        for (std::string item; std::getline(items, item, ',');) {
            uint32_t value = static_cast<uint32_t>(std::stoul(item));
            all_tokens = all_tokens && tokens.count(value) && distinct.insert(value).second;
        }
        if (all_tokens) number = line_of(it->position()), note("tokens " + it->str());
    }
    return found;
}

TEST(TokenNames, NoNumberOutsideTheirTable) {
    std::vector<std::string> found;
    for (const char* folder : {"gauges", "sim", "tests"})
        for (const auto& entry : fs::recursive_directory_iterator(ROOT / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            if (entry.path().filename() == "token_names_test.cpp") continue;
            for (std::string& f : numbers_written(entry.path())) found.push_back(std::move(f));
        }
    std::string all;
    for (const std::string& f : found) all += f + "\n";
    EXPECT_TRUE(found.empty()) << "numbers where their names belong (host/tokens.h):\n" << all;
}

// The check sees each form it looks for.
TEST(TokenNames, TheCheckFindsEachForm) {
    const fs::path sample = fs::temp_directory_path() / "token_names_sample.cpp";
    {
        std::ofstream out(sample);
        out << "MODULE_VAR v[] = {{769}};\n"
               "send<0x10347>();\n"
               "s.set_variable(390, 1.0); // 0x10347 in a comment is prose\n"
               "with_source(icon(1, {2, 3}, 2, f), 769);\n"
               "const uint32_t order[] = {769,\n 390, 429};\n"
               "Point p{78, 228}; Rect r{41, 53, 27, 18}; Rgb grey{120, 120, 120};\n";
    }
    std::vector<std::string> found = numbers_written(sample);
    fs::remove(sample);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_NE(found[0].find(":2: key event 0x10347"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find(":1: token {769}"), std::string::npos) << found[1];
    EXPECT_NE(found[2].find(":3: token variable(390,"), std::string::npos) << found[2];
    EXPECT_NE(found[3].find(":4: token with_source("), std::string::npos) << found[3];
    EXPECT_NE(found[4].find(":5: tokens {769,"), std::string::npos) << found[4];
}

} // namespace
