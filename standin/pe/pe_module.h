// The PE32 loader of the 32-bit builds: runs a deliverable (.gau) or another
// 32-bit Windows DLL in this process, as the system's loader of Windows does.
// A file is checked (pe/pe_image.h) before anything is mapped; sections are
// mapped, base relocations applied, imports bound by name to the stand-ins of
// standin/pe/stand_ins.cpp, TLS callbacks and the entry point run with
// process attach (detach at unload). Every thread that calls into an image
// gets a small thread block of its own through FS.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pe/pe_image.h"
#include "standin/module_image.h"

namespace standin::pe {

class MappedImage {
public:
    // Throws LoadError naming the file and what is wrong with it.
    explicit MappedImage(const std::string& path);
    ~MappedImage();
    MappedImage(const MappedImage&) = delete;
    MappedImage& operator=(const MappedImage&) = delete;

    uint32_t base() const { return base_; }
    const std::string& path() const { return path_; }
    // The file's name without its directory, as the module handle's name.
    std::string file_name() const;
    void* find_export(const char* name) const;
    // A bitmap resource as BMP file bytes; empty when there is none by that id.
    std::vector<uint8_t> bitmap(uint32_t id) const;
    // The image as mapped, and each of its code sections.
    const std::vector<ImageRange>& ranges() const { return ranges_; }
    // Readies this thread to run the image's code: its thread block and the
    // image's thread-local data.
    void enter() const;

private:
    void map(const std::vector<uint8_t>& file);
    void relocate();
    void bind_imports();
    void run_attach_routines(uint32_t reason);
    bool inside(uint32_t address, uint32_t bytes) const;

    std::string path_;
    std::vector<uint8_t> file_;
    std::vector<::pe::Export> exports_;
    std::vector<ImageRange> ranges_;
    uint8_t* memory_ = nullptr;
    uint32_t base_ = 0;
    uint32_t size_ = 0;
    bool attached_ = false;
    int tls_index_ = -1;
    uint64_t tls_generation_ = 0;
};

// Calls a routine of an image as __stdcall with these argument words and
// returns EAX, or the floating result in *real when real is given. Throws
// LoadError (naming the file and what) when the routine does not pop its
// arguments. A fault inside it (SIGSEGV, SIGILL, SIGTRAP, SIGBUS, SIGFPE)
// ends the process with exit status 1 and "FILE: its <what> at 0x... faulted
// (SIGSEGV)" on stderr: the image's state is lost, nothing can go on.
uint32_t call_stdcall(const void* routine, std::span<const uint32_t> arguments, const std::string& file,
                      const char* what, double* real = nullptr);

std::unique_ptr<ModuleImage> open_pe_module(const std::string& path);

} // namespace standin::pe

namespace standin {
using pe::open_pe_module;
}
