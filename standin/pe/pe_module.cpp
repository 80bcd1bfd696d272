#include "standin/pe/pe_module.h"

#include <asm/ldt.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include "pe/pe_image.h"
#include "standin/pe/stand_ins.h"

static_assert(sizeof(void*) == 4, "the PE loader maps 32-bit images into a 32-bit process");

namespace standin::pe {

namespace {

constexpr uint64_t MAX_FILE_BYTES = 64 << 20;       // far more than any module
constexpr uint32_t MAX_IMAGE_BYTES = 256 << 20;
constexpr uint32_t MAX_TLS_BYTES = 1 << 20;
constexpr uint32_t MAX_TLS_CALLBACKS = 64;
constexpr uint32_t DLL_PROCESS_DETACH = 0;
constexpr uint32_t DLL_PROCESS_ATTACH = 1;
constexpr uint32_t DIRECTORY_RELOCATIONS = 5;
constexpr uint32_t DIRECTORY_TLS = 9;

// ---- calling into an image ----

// One call of a __stdcall routine: its argument words, what it returned and
// how many bytes of arguments it took off the stack.
struct StdcallCall {
    const void* routine;
    const uint32_t* arguments;
    uint32_t count;
    uint32_t returns_real;
    uint32_t eax;
    uint32_t popped;
    double real;
};
static_assert(offsetof(StdcallCall, real) == 24);

extern "C" void standin_call_stdcall(StdcallCall* call);

// Pushes the arguments right to left, calls, measures ESP against where it
// stood before the call (a __stdcall routine pops its arguments, a C one does
// not), takes the x87 result when there is one, and restores ESP either way.
// The scratch registers the callee may not rely on are 0 when it starts, so
// that code aimed at data faults the same way at every run (zeros, "add
// [eax], al", write to address 0) instead of writing wherever EAX pointed.
asm(R"(
    .pushsection .text
    .globl standin_call_stdcall
    .type standin_call_stdcall, @function
standin_call_stdcall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %ebx
    movl 8(%ebx), %ecx
    movl 4(%ebx), %esi
    andl $-16, %esp
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  movl %esp, %edi
    xorl %eax, %eax
    xorl %edx, %edx
    call *(%ebx)
    movl %eax, 16(%ebx)
    movl %esp, %eax
    subl %edi, %eax
    movl %eax, 20(%ebx)
    cmpl $0, 12(%ebx)
    je 3f
    fstpl 24(%ebx)
3:  leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size standin_call_stdcall, .-standin_call_stdcall
    .popsection
)");

// ---- the thread block ----

// The part of Windows' thread block that a module's runtime reads through FS:
// its own address, the stack's bounds (the runtime's start-up lock names a
// thread by its stack base), the thread-local storage slots and the process
// block. Everything else reads as 0.
struct ThreadBlock {
    std::array<uint8_t, 0x1000> words{};
    std::array<void*, 64> tls_slots{};
    std::array<uint64_t, 64> tls_generations{}; // which image's data each slot holds
    std::array<uint8_t, 0x1000> process_block{};
    std::vector<std::unique_ptr<uint8_t[]>> tls_data;
    // Where a fault in an image's code is reported from, whatever the image
    // did to its stack.
    std::unique_ptr<uint8_t[]> signal_stack;

    ~ThreadBlock() {
        if (!signal_stack) return;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
    }

    void put(uint32_t offset, const void* value) {
        const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
        std::memcpy(&words[offset], &word, 4);
    }
};

std::atomic<uint32_t> next_ldt_entry{0};
constexpr uint32_t MAX_THREAD_BLOCKS = 8192;

// This thread's block, made and put in FS on the thread's first call into an
// image (an entry of the process's local descriptor table per thread).
ThreadBlock& thread_block() {
    thread_local std::unique_ptr<ThreadBlock> block;
    if (block) return *block;
    const uint32_t entry = next_ldt_entry++;
    if (entry >= MAX_THREAD_BLOCKS) throw LoadError("too many threads have called into a Windows DLL");
    auto made = std::make_unique<ThreadBlock>();
    int stack_mark = 0;
    made->put(0x00, reinterpret_cast<void*>(~uintptr_t{0})); // no exception handler frame
    made->put(0x04, &stack_mark);                              // stack base: unique to the thread
    made->put(0x08, reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&stack_mark) - (1u << 20)));
    made->put(0x18, made.get());
    made->put(0x24, reinterpret_cast<void*>(static_cast<uintptr_t>(syscall(SYS_gettid))));
    made->put(0x2C, made->tls_slots.data());
    made->put(0x30, made->process_block.data());

    user_desc descriptor{};
    descriptor.entry_number = entry;
    descriptor.base_addr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(made.get()));
    descriptor.limit = sizeof(made->words) - 1;
    descriptor.seg_32bit = 1;
    descriptor.useable = 1;
    if (syscall(SYS_modify_ldt, 1, &descriptor, sizeof descriptor) != 0)
        throw LoadError("cannot make a thread block for a Windows DLL (modify_ldt failed)");
    const uint16_t selector = static_cast<uint16_t>(entry << 3 | 7); // LDT, ring 3
    asm volatile("movw %0, %%fs" : : "r"(selector));
    constexpr size_t SIGNAL_STACK_BYTES = 64 << 10;
    made->signal_stack = std::make_unique<uint8_t[]>(SIGNAL_STACK_BYTES);
    stack_t stack{};
    stack.ss_sp = made->signal_stack.get();
    stack.ss_size = SIGNAL_STACK_BYTES;
    if (sigaltstack(&stack, nullptr) != 0) made->signal_stack.reset();
    block = std::move(made);
    return *block;
}

// ---- faults in an image's code ----

// The routine of an image this thread is running, for the report of a fault
// inside it (its callees, the stand-ins, included).
struct RoutineInCall {
    const char* file;
    const char* what; // "a TLS callback", "the service routine", ...
    uint32_t routine;
};
thread_local const RoutineInCall* routine_in_call = nullptr;

constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGILL, SIGTRAP, SIGBUS, SIGFPE};
struct sigaction earlier_actions[std::size(FAULT_SIGNALS)];

const char* signal_name(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGBUS: return "SIGBUS";
    default: return "SIGFPE";
    }
}

// Only what a signal handler may call: the message is put together by hand
// and written at once, then the process ends with exit status 1. The stack
// the handler starts on may be 4-aligned only (qemu-i386 gives one).
__attribute__((force_align_arg_pointer)) void report_fault(int signal, siginfo_t*, void*) {
    const RoutineInCall* call = routine_in_call;
    if (call == nullptr) {
        // Not in an image's code: as it would have gone without this handler.
        for (size_t i = 0; i < std::size(FAULT_SIGNALS); ++i)
            if (FAULT_SIGNALS[i] == signal) sigaction(signal, &earlier_actions[i], nullptr);
        raise(signal);
        return;
    }
    char text[1024];
    size_t n = 0;
    auto put = [&](const char* part) {
        while (*part != '\0' && n < sizeof text - 1) text[n++] = *part++;
    };
    // "a TLS callback" -> "its TLS callback"
    const char* what = call->what;
    for (const char* article : {"a ", "an ", "the ", "its "}) {
        size_t k = 0;
        while (article[k] != '\0' && article[k] == what[k]) ++k;
        if (article[k] == '\0') {
            what += k;
            break;
        }
    }
    char address[11] = "0x";
    for (int digit = 0; digit < 8; ++digit) address[2 + digit] = "0123456789abcdef"[call->routine >> (28 - 4 * digit) & 0xF];
    address[10] = '\0';
    put(call->file);
    put(": its ");
    put(what);
    put(" at ");
    put(address);
    put(" faulted (");
    put(signal_name(signal));
    put(")\n");
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, n);
    _exit(1);
}

void catch_faults() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action{};
        action.sa_sigaction = report_fault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(FAULT_SIGNALS); ++i)
            sigaction(FAULT_SIGNALS[i], &action, &earlier_actions[i]);
    });
}

// TLS indexes of the images loaded; an image's index is free again when it
// unloads, and a generation tells a slot's data from an earlier image's.
std::array<bool, 64> tls_index_used{};
std::atomic<uint64_t> tls_generations{0};

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path + ": cannot load as a module: cannot open the file");
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0) throw LoadError(path + ": cannot load as a module: cannot read the file");
    if (static_cast<uint64_t>(length) > MAX_FILE_BYTES)
        throw LoadError(path + ": cannot load as a module: far larger than any module");
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        throw LoadError(path + ": cannot load as a module: cannot read the file");
    return bytes;
}

uint32_t word_at(const uint8_t* memory, uint32_t offset) {
    uint32_t word;
    std::memcpy(&word, memory + offset, 4);
    return word;
}

} // namespace

uint32_t call_stdcall(const void* routine, std::span<const uint32_t> arguments, const std::string& file,
                      const char* what, double* real) {
    StdcallCall call{routine, arguments.data(), static_cast<uint32_t>(arguments.size()), real != nullptr, 0, 0, 0.0};
    catch_faults();
    {
        const RoutineInCall in_call{file.c_str(), what, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine))};
        struct InCall {
            const RoutineInCall* outer = routine_in_call;
            explicit InCall(const RoutineInCall* call) { routine_in_call = call; }
            ~InCall() { routine_in_call = outer; }
        } in(&in_call);
        standin_call_stdcall(&call);
    }
    if (call.popped != 4 * arguments.size()) {
        char address[16];
        std::snprintf(address, sizeof address, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(routine)));
        throw LoadError(file + ": " + what + " at " + address + " took " + std::to_string(call.popped) +
                        " bytes of arguments off the stack, not its " + std::to_string(4 * arguments.size()) +
                        ": not built as __stdcall (GAUGE_CALL)");
    }
    if (real != nullptr) *real = call.real;
    return call.eax;
}

MappedImage::MappedImage(const std::string& path) : path_(path), file_(read_file(path)) {
    try {
        const ::pe::PeImage image(file_);
        if (image.machine() != ::pe::MACHINE_I386 || !(image.characteristics() & ::pe::FILE_CHARACTERISTIC_DLL))
            throw ::pe::FileError("not a 32-bit x86 DLL");
        image.check_loadable();
        if (image.size_of_image() > MAX_IMAGE_BYTES)
            throw ::pe::FileError("SizeOfImage " + ::pe::hex(image.size_of_image()) + " is larger than any module");
        map(file_);
        relocate();
        bind_imports();
        if (image.data_directory(0).first != 0) exports_ = image.exports();
    } catch (const ::pe::FileError& fault) {
        if (memory_ != nullptr) munmap(memory_, size_);
        throw LoadError(path + ": cannot load as a module: " + fault.what());
    } catch (...) {
        if (memory_ != nullptr) munmap(memory_, size_);
        throw;
    }
    try {
        run_attach_routines(DLL_PROCESS_ATTACH);
    } catch (...) {
        if (tls_index_ >= 0) tls_index_used[tls_index_] = false;
        munmap(memory_, size_);
        throw;
    }
}

MappedImage::~MappedImage() {
    if (attached_) {
        try {
            run_attach_routines(DLL_PROCESS_DETACH);
        } catch (const LoadError&) {
            // said at the call that broke the convention
        }
    }
    if (tls_index_ >= 0) tls_index_used[tls_index_] = false;
    munmap(memory_, size_);
}

std::string MappedImage::file_name() const {
    auto slash = path_.find_last_of("/\\");
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool MappedImage::inside(uint32_t address, uint32_t bytes) const {
    return address >= base_ && bytes <= size_ && address - base_ <= size_ - bytes;
}

// Headers and sections at their image-relative addresses, anywhere the
// system puts them (never at the preferred base on purpose: the relocations
// always run); what a section's file data leaves of its span stays 0.
void MappedImage::map(const std::vector<uint8_t>& file) {
    const ::pe::PeImage image(file);
    size_ = image.size_of_image();
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw ::pe::FileError("no room for its " + std::to_string(size_) + " bytes");
    memory_ = static_cast<uint8_t*>(memory);
    base_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(memory_));
    std::memcpy(memory_, file.data(), std::min<size_t>(image.size_of_headers(), file.size()));
    ranges_ = {{base_, uintptr_t{base_} + size_, false}};
    for (const ::pe::Section& section : image.sections()) {
        const uint32_t bytes = std::min(section.raw_size, section.span());
        if (bytes != 0) std::memcpy(memory_ + section.virtual_address, file.data() + section.raw_offset, bytes);
        if (section.executable())
            ranges_.push_back({uintptr_t{base_} + section.virtual_address,
                               uintptr_t{base_} + section.virtual_address + section.span(), true});
    }
}

// Every HIGHLOW relocation moves its word by the distance from the preferred
// base: the words of the file's table, as check_loadable checked them (never
// the mapped copy, which the entries themselves may have rewritten).
void MappedImage::relocate() {
    const ::pe::PeImage image(file_);
    const uint32_t delta = base_ - image.image_base();
    const auto [relocations, size] = image.data_directory(DIRECTORY_RELOCATIONS);
    if (relocations == 0 || size == 0) {
        if (delta != 0) throw ::pe::FileError("it has no base relocations and cannot sit at its preferred base");
        return;
    }
    for (const uint32_t offset : image.base_relocations()) {
        const uint32_t word = word_at(memory_, offset) + delta;
        std::memcpy(memory_ + offset, &word, 4);
    }
}

// Each import by name to its stand-in; an import the loader does not know
// stops the load, naming the DLL and the function.
void MappedImage::bind_imports() {
    const ::pe::PeImage image(file_);
    const uint32_t directory = image.data_directory(1).first;
    for (const ::pe::Import& import : image.imports()) {
        for (const std::string& function : import.functions) {
            if (stand_in(import.dll, function) == nullptr)
                throw ::pe::FileError("it imports " + import.dll + "!" + function +
                                     ", which the stand-in host does not provide");
        }
    }
    // The address table of each descriptor, filled in lookup-table order.
    for (uint32_t i = 0; directory != 0; ++i) {
        const uint32_t descriptor = directory + 20 * i;
        if (!inside(base_ + descriptor, 20)) throw ::pe::FileError("import directory runs out of the image");
        const uint32_t lookup = word_at(memory_, descriptor);
        const uint32_t name = word_at(memory_, descriptor + 12);
        const uint32_t addresses = word_at(memory_, descriptor + 16);
        if (name == 0 && addresses == 0) break;
        const std::string dll = image.c_string(name, 512, "imported DLL name");
        const uint32_t names = lookup != 0 ? lookup : addresses;
        for (uint32_t k = 0;; ++k) {
            if (!inside(base_ + names + 4 * k, 4) || !inside(base_ + addresses + 4 * k, 4))
                throw ::pe::FileError("import table of " + dll + " runs out of the image");
            const uint32_t entry = word_at(memory_, names + 4 * k);
            if (entry == 0) break;
            // The table the module's code calls through is in one of its
            // sections, never in the headers.
            image.read(addresses + 4 * k, 4, "import address table of " + dll);
            const std::string function = entry & 0x80000000u
                                             ? "#" + std::to_string(entry & 0xFFFF)
                                             : image.c_string(entry + 2, 512, "imported function name");
            const void* target = stand_in(dll, function);
            if (target == nullptr)
                throw ::pe::FileError("it imports " + dll + "!" + function + ", which the stand-in host does not provide");
            const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
            std::memcpy(memory_ + addresses + 4 * k, &word, 4);
        }
    }
}

// TLS callbacks, then the entry point, with a reason: attach after mapping
// (the entry point may refuse it), detach before unmapping.
void MappedImage::run_attach_routines(uint32_t reason) {
    const ::pe::PeImage image(file_);
    const auto [tls, tls_size] = image.data_directory(DIRECTORY_TLS);
    std::vector<uint32_t> callbacks;
    if (tls != 0 && tls_size != 0) {
        if (!inside(base_ + tls, 24)) throw LoadError(path_ + ": its TLS directory lies outside the image");
        const uint32_t start = word_at(memory_, tls), end = word_at(memory_, tls + 4);
        const uint32_t index = word_at(memory_, tls + 8), list = word_at(memory_, tls + 12);
        if (end < start || end - start > MAX_TLS_BYTES || !inside(start, end - start) || !inside(index, 4))
            throw LoadError(path_ + ": its TLS directory names data outside the image");
        if (reason == DLL_PROCESS_ATTACH) {
            auto free = std::find(tls_index_used.begin(), tls_index_used.end(), false);
            if (free == tls_index_used.end()) throw LoadError(path_ + ": no TLS index left for it");
            *free = true;
            tls_index_ = static_cast<int>(free - tls_index_used.begin());
            tls_generation_ = ++tls_generations;
            const uint32_t word = static_cast<uint32_t>(tls_index_);
            std::memcpy(memory_ + (index - base_), &word, 4);
        }
        for (uint32_t k = 0; list != 0; ++k) {
            if (k == MAX_TLS_CALLBACKS || !inside(list + 4 * k, 4))
                throw LoadError(path_ + ": its TLS callback list has no end");
            const uint32_t callback = word_at(memory_, list + 4 * k - base_);
            if (callback == 0) break;
            if (!inside(callback, 1)) throw LoadError(path_ + ": a TLS callback lies outside the image");
            callbacks.push_back(callback);
        }
    }
    enter();
    const uint32_t arguments[] = {base_, reason, 0};
    for (uint32_t callback : callbacks)
        call_stdcall(reinterpret_cast<const void*>(callback), arguments, path_, "a TLS callback");
    if (image.entry_point() != 0) {
        const void* entry = memory_ + image.entry_point();
        const uint32_t accepted = call_stdcall(entry, arguments, path_, "its entry point");
        if (reason == DLL_PROCESS_ATTACH && accepted == 0)
            throw LoadError(path_ + ": its entry point refused to attach");
    }
    attached_ = reason == DLL_PROCESS_ATTACH;
}

void MappedImage::enter() const {
    ThreadBlock& block = thread_block();
    if (tls_index_ < 0 || block.tls_generations[tls_index_] == tls_generation_) return;
    const ::pe::PeImage image(file_);
    const uint32_t tls = image.data_directory(DIRECTORY_TLS).first;
    const uint32_t start = word_at(memory_, tls), end = word_at(memory_, tls + 4);
    const uint32_t zero_fill = std::min(word_at(memory_, tls + 16), MAX_TLS_BYTES);
    auto data = std::make_unique<uint8_t[]>(end - start + zero_fill + 4);
    std::memset(data.get(), 0, end - start + zero_fill + 4);
    std::memcpy(data.get(), memory_ + (start - base_), end - start);
    block.tls_slots[tls_index_] = data.get();
    block.tls_generations[tls_index_] = tls_generation_;
    block.tls_data.push_back(std::move(data));
}

void* MappedImage::find_export(const char* name) const {
    for (const ::pe::Export& e : exports_)
        if (e.name == name) return e.rva < size_ ? memory_ + e.rva : nullptr;
    return nullptr;
}

std::vector<uint8_t> MappedImage::bitmap(uint32_t id) const {
    try {
        return ::pe::PeImage(file_).bitmap_file(id);
    } catch (const ::pe::FileError&) {
        return {};
    }
}

namespace {

// A gauge module run by the PE loader: every call in __stdcall, checked.
class PeModule : public ModuleImage {
public:
    explicit PeModule(const std::string& path) : image_(path) { register_image(image_); }
    ~PeModule() override { unregister_image(image_); }

    void* find_export(const char* name) const override { return image_.find_export(name); }
    GaugeHostTable* host_table() const override;
    std::vector<uint8_t> bitmap(uint32_t id) const override { return image_.bitmap(id); }
    std::span<const ImageRange> ranges() const override { return image_.ranges(); }

    void call(ModuleRoutine routine) override {
        image_.enter();
        call_stdcall(reinterpret_cast<const void*>(routine), {}, image_.path(), "an init or deinit routine");
    }
    void call(ServiceRoutine routine, GaugeHeader* gauge, int32_t phase, uint32_t extra) override {
        image_.enter();
        const uint32_t arguments[] = {word(gauge), static_cast<uint32_t>(phase), extra};
        call_stdcall(reinterpret_cast<const void*>(routine), arguments, image_.path(), "the service routine");
    }
    double call(UpdateCallback update, ElementHeader* element) override {
        image_.enter();
        const uint32_t arguments[] = {word(element)};
        double value = 0;
        call_stdcall(reinterpret_cast<const void*>(update), arguments, image_.path(), "an update callback", &value);
        return value;
    }
    int32_t call(MouseCallback callback, MousePosition* position, uint32_t event) override {
        image_.enter();
        const uint32_t arguments[] = {word(position), event};
        return static_cast<int32_t>(
            call_stdcall(reinterpret_cast<const void*>(callback), arguments, image_.path(), "a mouse callback"));
    }

private:
    static uint32_t word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
    MappedImage image_;
};

// The host table in __stdcall, as a module built for Windows calls it; the
// stack may come 4-aligned only.
#define STDCALL __attribute__((stdcall, force_align_arg_pointer))

STDCALL int32_t trigger_key_event(uint32_t id, uint32_t value) { return host_trigger_key_event(id, value); }
STDCALL void lookup_var(MODULE_VAR* var) { host_lookup_var(var); }

GaugeHostTable stdcall_host_table = [] {
    GaugeHostTable table{};
    table.trigger_key_event = reinterpret_cast<TriggerKeyEventFn>(&trigger_key_event);
    table.lookup_var = reinterpret_cast<LookupVarFn>(&lookup_var);
    return table;
}();

GaugeHostTable* PeModule::host_table() const { return &stdcall_host_table; }

} // namespace

std::unique_ptr<ModuleImage> open_pe_module(const std::string& path) { return std::make_unique<PeModule>(path); }

} // namespace standin::pe
