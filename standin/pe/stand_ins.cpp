#include "standin/pe/stand_ins.h"

#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "standin/pe/pe_module.h"
#include "standin/sound/sound_counters.h"

namespace standin::pe {

namespace {

// Called from an image's code: Windows' conventions, a stack that may be
// 4-aligned only.
#define WINAPI __attribute__((stdcall, force_align_arg_pointer))
#define CDECL __attribute__((cdecl, force_align_arg_pointer))

using HMODULE = uint32_t; // an image's base address
using BOOL = int32_t;
using wchar16 = uint16_t; // Windows' wchar_t

thread_local uint32_t last_error = 0;
constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;
constexpr uint32_t ERROR_PROC_NOT_FOUND = 127;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- the images loaded, as the library functions see them ----

struct Loaded {
    MappedImage* image;
    std::unique_ptr<MappedImage> owned; // loaded by LoadLibraryA; null for the host's own
    int references;
};

std::recursive_mutex library_lock;
std::map<std::string, Loaded>& loaded_by_name() {
    static std::map<std::string, Loaded> loaded;
    return loaded;
}

Loaded* loaded_at(HMODULE base) {
    for (auto& [name, loaded] : loaded_by_name())
        if (loaded.image->base() == base) return &loaded;
    return nullptr;
}

// What Windows would open for a name: the name as given, ".dll" added when
// it has no extension; compared without case.
std::string library_file_name(const char* name) {
    std::string file = std::filesystem::path(name).filename().string();
    if (file.find('.') == std::string::npos) file += ".dll";
    return file;
}

// Where LoadLibraryA looks for a file: the directories this program's own
// loader searches (its run path above all), as the shared-object builds'
// modules find their sound library. Read once.
const std::vector<std::string>& library_search_path() {
    static const std::vector<std::string> path = [] {
    std::vector<std::string> directories;
    void* program = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (program != nullptr && dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<char> buffer(size.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (dlinfo(program, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i) directories.emplace_back(info->dls_serpath[i].dls_name);
    }
    if (program != nullptr) dlclose(program);
    return directories;
    }();
    return path;
}

// The test programs count the sound library's loads, unloads and
// TerminateSounds calls; the library tells them through the debug output.
void count_sound_message(const char* message) {
    auto* counters = static_cast<GaugeSoundCounters*>(dlsym(RTLD_DEFAULT, "gauge_sound_counters"));
    if (counters == nullptr) return;
    if (std::strcmp(message, "GaugeSound: loaded") == 0) ++counters->loads;
    if (std::strcmp(message, "GaugeSound: unloaded") == 0) ++counters->unloads;
    if (std::strcmp(message, "GaugeSound: TerminateSounds") == 0) ++counters->terminates;
}

// Calls of LoadLibraryA and GetModuleHandleA, by the file name asked for.
std::map<std::string, int> requests;

void count_request(const char* name) {
    if (name != nullptr) ++requests[lowercase(library_file_name(name))];
}

} // namespace

void register_image(MappedImage& image) {
    std::lock_guard lock(library_lock);
    // Under its own path: two loads of one file by the host are two images.
    loaded_by_name()[image.path() + "#" + std::to_string(image.base())] = {&image, nullptr, 1};
}

void unregister_image(MappedImage& image) {
    std::lock_guard lock(library_lock);
    loaded_by_name().erase(image.path() + "#" + std::to_string(image.base()));
}

bool library_loaded(const char* name) {
    std::lock_guard lock(library_lock);
    const std::string wanted = lowercase(library_file_name(name));
    for (auto& [key, loaded] : loaded_by_name())
        if (lowercase(loaded.image->file_name()) == wanted) return true;
    return false;
}

int library_requests(const char* name) {
    std::lock_guard lock(library_lock);
    return requests[lowercase(library_file_name(name))];
}

char decimal_point[8] = ".";

void set_decimal_point(const char* point) {
    std::snprintf(decimal_point, sizeof decimal_point, "%s", point);
}

// ---- KERNEL32.dll ----

namespace KERNEL32 {

// A critical section is 24 bytes the caller owns; the owning thread's id and
// its recursion count are kept where Windows keeps them.
struct CriticalSection {
    uint32_t debug_info;
    int32_t lock_count;
    int32_t recursion_count;
    uint32_t owning_thread;
    uint32_t lock_semaphore;
    uint32_t spin_count;
};
static_assert(sizeof(CriticalSection) == 24);

uint32_t thread_id() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

WINAPI void InitializeCriticalSection(CriticalSection* section) {
    *section = {};
    section->lock_count = -1;
}

WINAPI void DeleteCriticalSection(CriticalSection* section) { *section = {}; }

WINAPI void EnterCriticalSection(CriticalSection* section) {
    const uint32_t me = thread_id();
    if (__atomic_load_n(&section->owning_thread, __ATOMIC_ACQUIRE) == me) {
        ++section->recursion_count;
        return;
    }
    for (uint32_t free = 0; !__atomic_compare_exchange_n(&section->owning_thread, &free, me, false, __ATOMIC_ACQUIRE,
                                                         __ATOMIC_RELAXED);
         free = 0)
        sched_yield();
    section->recursion_count = 1;
    section->lock_count = 0;
}

WINAPI void LeaveCriticalSection(CriticalSection* section) {
    if (--section->recursion_count > 0) return;
    section->lock_count = -1;
    __atomic_store_n(&section->owning_thread, 0u, __ATOMIC_RELEASE);
}

WINAPI uint32_t GetLastError() { return last_error; }

// Loads a library by name (one reference more when it is loaded already);
// 0 when no file of that name is found or it does not load.
WINAPI HMODULE LoadLibraryA(const char* name) {
    if (name == nullptr) return last_error = ERROR_MOD_NOT_FOUND, 0;
    std::lock_guard lock(library_lock);
    count_request(name);
    const std::string file = library_file_name(name);
    auto found = loaded_by_name().find(lowercase(file));
    if (found != loaded_by_name().end()) {
        ++found->second.references;
        return found->second.image->base();
    }
    for (const std::string& directory : library_search_path()) {
        const std::string path = directory + "/" + file;
        if (!std::filesystem::exists(path)) continue;
        try {
            auto image = std::make_unique<MappedImage>(path);
            const HMODULE base = image->base();
            MappedImage* raw = image.get();
            loaded_by_name()[lowercase(file)] = {raw, std::move(image), 1};
            return base;
        } catch (const LoadError& fault) {
            // Windows says no more than "not loaded"; say why once here.
            std::fprintf(stderr, "LoadLibraryA(\"%s\"): %s\n", name, fault.what());
            break;
        }
    }
    last_error = ERROR_MOD_NOT_FOUND;
    return 0;
}

// Finds a loaded library by name, taking no reference.
WINAPI HMODULE GetModuleHandleA(const char* name) {
    std::lock_guard lock(library_lock);
    if (name == nullptr) return 0x400000; // the program's own handle: no image of ours
    count_request(name);
    const std::string wanted = lowercase(library_file_name(name));
    for (auto& [key, loaded] : loaded_by_name())
        if (lowercase(loaded.image->file_name()) == wanted) return loaded.image->base();
    last_error = ERROR_MOD_NOT_FOUND;
    return 0;
}

WINAPI HMODULE GetModuleHandleW(const wchar16* name) {
    if (name == nullptr) return GetModuleHandleA(nullptr);
    std::string narrow;
    for (const wchar16* c = name; *c != 0 && narrow.size() < 512; ++c) narrow += static_cast<char>(*c < 128 ? *c : '?');
    return GetModuleHandleA(narrow.c_str());
}

WINAPI void* GetProcAddress(HMODULE module, const char* name) {
    std::lock_guard lock(library_lock);
    Loaded* loaded = loaded_at(module);
    // A name whose high word is 0 is an ordinal: no image of ours exports by one.
    void* found = loaded != nullptr && reinterpret_cast<uintptr_t>(name) > 0xFFFF
                      ? loaded->image->find_export(name)
                      : nullptr;
    if (found == nullptr) last_error = loaded == nullptr ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND;
    return found;
}

// One reference less; the library detaches and unmaps at the last one. The
// host's own images are not the modules' to free.
WINAPI BOOL FreeLibrary(HMODULE module) {
    std::unique_ptr<MappedImage> unloading;
    {
        std::lock_guard lock(library_lock);
        for (auto it = loaded_by_name().begin(); it != loaded_by_name().end(); ++it) {
            if (it->second.image->base() != module || it->second.owned == nullptr) continue;
            if (--it->second.references == 0) {
                unloading = std::move(it->second.owned);
                loaded_by_name().erase(it);
            }
            return 1;
        }
    }
    last_error = ERROR_INVALID_HANDLE;
    return 0;
}

// The code page is a single-byte one: no byte leads a pair.
WINAPI BOOL IsDBCSLeadByteEx(uint32_t, uint8_t) { return 0; }

// Single-byte text to Windows' 16-bit characters and back, byte for
// character; a character beyond a byte becomes the default '?'.
WINAPI int32_t MultiByteToWideChar(uint32_t, uint32_t, const char* text, int32_t bytes, wchar16* wide, int32_t room) {
    if (text == nullptr || bytes == 0 || bytes < -1 || room < 0) return 0;
    const int32_t n = bytes == -1 ? static_cast<int32_t>(std::strlen(text)) + 1 : bytes;
    if (room == 0) return n;
    if (wide == nullptr || room < n) return 0;
    for (int32_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return n;
}

WINAPI int32_t WideCharToMultiByte(uint32_t, uint32_t, const wchar16* wide, int32_t characters, char* text,
                                   int32_t room, const char*, BOOL* used_default) {
    if (wide == nullptr || characters == 0 || characters < -1 || room < 0) return 0;
    int32_t n = characters;
    if (characters == -1) {
        for (n = 0; wide[n] != 0;) ++n;
        ++n; // the NUL
    }
    if (room == 0) return n;
    if (text == nullptr || room < n) return 0;
    for (int32_t i = 0; i < n; ++i) {
        text[i] = wide[i] < 256 ? static_cast<char>(wide[i]) : '?';
        if (wide[i] >= 256 && used_default != nullptr) *used_default = 1;
    }
    return n;
}

WINAPI void OutputDebugStringA(const char* message) {
    if (message == nullptr) return;
    if (std::strncmp(message, "GaugeSound: ", 12) == 0) return count_sound_message(message);
    std::fprintf(stderr, "%s\n", message);
}

WINAPI void Sleep(uint32_t milliseconds) { usleep(milliseconds * 1000u); }

// The runtime asks its own slots (thread-exit destructors), never allocated
// here: each reads as empty.
WINAPI void* TlsGetValue(uint32_t) {
    last_error = 0;
    return nullptr;
}

// Images are mapped readable, writable and executable from the start.
constexpr uint32_t PAGE_EXECUTE_READWRITE = 0x40;

WINAPI BOOL VirtualProtect(void*, uint32_t, uint32_t, uint32_t* old_protection) {
    if (old_protection != nullptr) *old_protection = PAGE_EXECUTE_READWRITE;
    return 1;
}

struct MemoryBasicInformation {
    uint32_t base_address, allocation_base, allocation_protect, region_size, state, protect, type;
};

WINAPI uint32_t VirtualQuery(const void* address, MemoryBasicInformation* info, uint32_t length) {
    if (info == nullptr || length < sizeof(MemoryBasicInformation)) return 0;
    const uint32_t page = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & ~0xFFFu;
    *info = {page, page, PAGE_EXECUTE_READWRITE, 0x1000, 0x1000 /* committed */, PAGE_EXECUTE_READWRITE,
             0x1000000 /* image */};
    return sizeof(MemoryBasicInformation);
}

} // namespace KERNEL32

// ---- msvcrt.dll ----

namespace msvcrt {

int __mb_cur_max = 1;

// The runtime's FILE, 32 bytes; its streams 0 to 2 are stdin, stdout and stderr.
struct File {
    char* ptr;
    int count;
    char* base;
    int flags;
    int file;
    int charbuf;
    int bufsiz;
    char* tmpfname;
};
static_assert(sizeof(File) == 32);
File _iob[20] = {{.file = 0}, {.file = 1}, {.file = 2}};

std::FILE* stream_of(File* file) {
    if (file == &_iob[1]) return stdout;
    if (file == &_iob[2]) return stderr;
    return nullptr;
}

CDECL int* _errno() {
    thread_local int error = 0;
    return &error;
}

[[noreturn]] CDECL void _amsg_exit(int code) {
    std::fprintf(stderr, "a module's runtime stopped the program: runtime error R60%02d\n", code);
    std::abort();
}

[[noreturn]] CDECL void abort() {
    std::fprintf(stderr, "a module called abort()\n");
    std::abort();
}

using Initializer = void (*)();

CDECL void _initterm(Initializer* begin, Initializer* end) {
    for (Initializer* i = begin; i != nullptr && i < end; ++i)
        if (*i != nullptr) (*i)();
}

std::recursive_mutex runtime_locks[64];

CDECL void _lock(int which) { runtime_locks[static_cast<unsigned>(which) % 64].lock(); }
CDECL void _unlock(int which) { runtime_locks[static_cast<unsigned>(which) % 64].unlock(); }

CDECL int atoi(const char* text) { return text != nullptr ? std::atoi(text) : 0; }
CDECL void* calloc(size_t n, size_t size) { return std::calloc(n, size); }
CDECL void* malloc(size_t size) { return std::malloc(size); }
CDECL void* realloc(void* p, size_t size) { return std::realloc(p, size); }
CDECL void free(void* p) { std::free(p); }
CDECL void* memcpy(void* to, const void* from, size_t n) { return std::memcpy(to, from, n); }
CDECL void* memset(void* to, int byte, size_t n) { return std::memset(to, byte, n); }
CDECL const char* strchr(const char* text, int c) { return std::strchr(text, c); }
CDECL size_t strlen(const char* text) { return std::strlen(text); }
CDECL int strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
CDECL char* strerror(int error) { return std::strerror(error); }

CDECL size_t wcslen(const wchar16* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

CDECL int fputc(int c, File* file) {
    std::FILE* stream = stream_of(file);
    return stream != nullptr ? std::fputc(c, stream) : EOF;
}

CDECL size_t fwrite(const void* data, size_t size, size_t count, File* file) {
    std::FILE* stream = stream_of(file);
    return stream != nullptr ? std::fwrite(data, size, count, stream) : 0;
}

CDECL int vfprintf(File* file, const char* format, va_list arguments) {
    std::FILE* stream = stream_of(file);
    return stream != nullptr ? std::vfprintf(stream, format, arguments) : -1;
}

// The runtime's lconv of the "C" locale, but for the decimal point, which a
// host may have set to a comma.
struct Lconv {
    const char *decimal_point, *thousands_sep, *grouping, *int_curr_symbol, *currency_symbol, *mon_decimal_point,
        *mon_thousands_sep, *mon_grouping, *positive_sign, *negative_sign;
    char int_frac_digits, frac_digits, p_cs_precedes, p_sep_by_space, n_cs_precedes, n_sep_by_space, p_sign_posn,
        n_sign_posn;
};

CDECL Lconv* localeconv() {
    static Lconv lconv;
    lconv = {decimal_point, "", "", "", "", "", "", "", "", "", 127, 127, 127, 127, 127, 127, 127, 127};
    return &lconv;
}

// Only the "C" locale exists here: asked, it is the one in use; set, only
// "C" (or the default "") succeeds.
CDECL const char* setlocale(int, const char* locale) {
    if (locale == nullptr || locale[0] == '\0' || std::strcmp(locale, "C") == 0) return "C";
    return nullptr;
}

} // namespace msvcrt

namespace {

struct StandIn {
    const char* dll;
    const char* name;
    const void* address;
};

const StandIn STAND_INS[] = {
#define STAND_IN(dll, name) {#dll ".dll", #name, reinterpret_cast<const void*>(&dll::name)},
#include "standin/pe/imports.inc"
#undef STAND_IN
};

} // namespace

const void* stand_in(const std::string& dll, const std::string& function) {
    const std::string wanted = lowercase(dll);
    for (const StandIn& s : STAND_INS)
        if (lowercase(s.dll) == wanted && function == s.name) return s.address;
    return nullptr;
}

} // namespace standin::pe
