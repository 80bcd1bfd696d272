// The folders depend on one another one way: host/ at the bottom; framework/
// on host/; gauges/ on framework/; drawing/ and sim/ on host/ only; art/ on
// drawing/ and the gauges' constants headers (never the framework they
// build on); pe/ (the reader of Windows DLL files) on nothing; standin/ on
// host/, drawing/, sim/ and pe/; panel/ on standin/ and what it stands on;
// tools/ on host/ and pe/; the manifest readable by all. Every
// quoted include is followed, so a header that brings a forbidden folder in
// fails the file that includes it; and every one is written from the root
// ("tools/value.h", never "value.h"), so that a file's folder shows in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each folder may reach, directly or through the headers it includes.
const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"host", {"host"}},
    {"manifest", {"manifest"}},
    {"framework", {"framework", "host"}},
    {"gauges", {"gauges", "framework", "host", "manifest"}},
    {"drawing", {"drawing", "host"}},
    {"sim", {"sim", "host"}},
    {"art", {"art", "drawing", "host", "manifest", "gauges"}},
    {"standin", {"standin", "host", "drawing", "sim", "manifest", "pe"}},
    {"panel", {"panel", "standin", "host", "drawing", "sim", "manifest", "pe"}},
    {"pe", {"pe"}},
    {"tools", {"tools", "host", "pe"}},
};

// The folder a file of the tree belongs to: its first path component, with
// the test folders of art/ and tools/ counted as tests.
std::string folder_of(const fs::path& relative) {
    std::string first = relative.begin()->string();
    auto second = std::next(relative.begin());
    if (second != relative.end() && second->string() == "tests" && (first == "art" || first == "tools"))
        return "tests";
    return first;
}

struct Tree {
    fs::path root;
    // Each source file's quoted includes, as paths relative to the root.
    std::map<fs::path, std::vector<fs::path>> includes;
    // "file: name" of each include not written from the root.
    std::vector<std::string> unrooted;
};

Tree read_tree(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    Tree tree{root, {}, {}};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string top = relative.begin()->string();
        if (!entry.is_regular_file() || top == "build" || top == "dist" || top.starts_with(".")) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp" && extension != ".def" && extension != ".inc") continue;
        std::vector<fs::path>& out = tree.includes[relative];
        std::ifstream file(entry.path());
        std::smatch match;
        for (std::string line; std::getline(file, line);) {
            if (!std::regex_search(line, match, include)) continue;
            fs::path target = match[1].str();
            // "dir/file.h" from the root; a name beside the including file
            // is followed too, and named.
            if (target.has_parent_path() && fs::exists(root / target)) {
                out.push_back(target.lexically_normal());
            } else if (fs::exists(entry.path().parent_path() / target)) {
                out.push_back((relative.parent_path() / target).lexically_normal());
                tree.unrooted.push_back(relative.string() + ": " + target.string());
            }
        }
    }
    return tree;
}

// Every include against the layers: "file: reaches folder/ through a -> b".
std::vector<std::string> violations(const Tree& tree) {
    std::vector<std::string> found;
    for (const auto& [file, _] : tree.includes) {
        auto allowed = ALLOWED.find(folder_of(file));
        if (allowed == ALLOWED.end()) continue; // tests and the rest may use anything
        // Breadth first from the file, remembering how each header was reached.
        std::map<fs::path, fs::path> reached_from{{file, {}}};
        std::vector<fs::path> queue{file};
        for (size_t i = 0; i < queue.size(); ++i) {
            auto it = tree.includes.find(queue[i]);
            if (it == tree.includes.end()) continue;
            for (const fs::path& next : it->second) {
                if (reached_from.count(next)) continue;
                reached_from[next] = queue[i];
                queue.push_back(next);
                if (allowed->second.count(folder_of(next))) continue;
                std::string chain = next.string();
                for (fs::path at = queue[i]; !at.empty(); at = reached_from[at]) chain = at.string() + " -> " + chain;
                found.push_back(file.string() + ": reaches " + folder_of(next) + "/ through " + chain);
            }
        }
    }
    return found;
}

std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "\n";
    return out;
}

TEST(IncludeGraph, RunsOneWay) {
    const Tree tree = read_tree(GAUGE_SOURCE_DIR);
    ASSERT_GT(tree.includes.size(), 50u) << "the source tree was not found at " << GAUGE_SOURCE_DIR;
    EXPECT_TRUE(tree.includes.count("framework/gauge.h"));
    EXPECT_EQ(violations(tree), std::vector<std::string>{}) << lines(violations(tree));
    EXPECT_EQ(tree.unrooted, std::vector<std::string>{}) << lines(tree.unrooted);
}

// The check itself, on a small tree: a header of the gauges that brings in
// the framework is refused to art, which may include the gauges' own headers;
// the panel may reach the stand-in host, not the other way; a bare name is
// followed and named.
TEST(IncludeGraph, FindsAForbiddenFolderBehindAHeader) {
    const fs::path root = fs::temp_directory_path() / "include-graph-test";
    fs::remove_all(root);
    auto write = [&](const fs::path& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("host/records.h", "#pragma once\n");
    write("framework/gauge.h", "#include \"host/records.h\"\n");
    write("gauges/engine/dial.h", "#include \"host/records.h\"\n");
    write("gauges/engine/round_gauge.h", "#include \"framework/gauge.h\"\n");
    write("art/good.cpp", "#include \"gauges/engine/dial.h\"\n");
    write("art/bad.cpp", "#include \"gauges/engine/round_gauge.h\"\n");
    write("drawing/bmp.cpp", "#include \"sim/state.h\"\n");
    write("sim/state.h", "#pragma once\n");
    write("standin/host.h", "#include \"host/records.h\"\n");
    write("standin/host.cpp", "#include \"host.h\"\n");
    write("panel/panel.h", "#include \"standin/host.h\"\n#include \"sim/state.h\"\n");
    write("standin/cli.cpp", "#include \"panel/panel.h\"\n");
    const Tree tree = read_tree(root);
    const std::vector<std::string> found = violations(tree);
    fs::remove_all(root);
    EXPECT_EQ(found, (std::vector<std::string>{
                         "art/bad.cpp: reaches framework/ through art/bad.cpp -> gauges/engine/round_gauge.h -> "
                         "framework/gauge.h",
                         "drawing/bmp.cpp: reaches sim/ through drawing/bmp.cpp -> sim/state.h",
                         "standin/cli.cpp: reaches panel/ through standin/cli.cpp -> panel/panel.h",
                     }));
    EXPECT_EQ(tree.unrooted, std::vector<std::string>{"standin/host.cpp: host.h"});
}

} // namespace
