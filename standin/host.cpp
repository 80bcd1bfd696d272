#include "standin/host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace standin {

namespace {

// Limits of what a module's records may hold, so that a broken or hostile
// module gives a load error instead of an endless walk.
constexpr int MAX_ELEMENTS = 1024;
constexpr int MAX_MOUSE_RECORDS = 1024;

// The host table has no room for a context: its calls go to the simulation
// state of the module that this thread is calling, so that modules driven
// from several threads (a panel, a server) each reach their own.
thread_local sim::State* active_simulation = nullptr;

// A pointer coordinate relative to an area's edge, held to the int32 range.
int32_t relative(int32_t pointer, int32_t edge) {
    int64_t d = int64_t{pointer} - edge;
    return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

bool contains(const MouseArea& area, int32_t x, int32_t y) {
    int64_t left = area.x, top = area.y;
    return x >= left && x < left + area.width && y >= top && y < top + area.height;
}

} // namespace

int32_t host_trigger_key_event(uint32_t id, uint32_t value) {
    if (active_simulation != nullptr) active_simulation->trigger_key_event(id, value);
    return 0;
}

void host_lookup_var(MODULE_VAR* var) {
    if (active_simulation != nullptr && var != nullptr) active_simulation->lookup_var(*var);
}

// A module file as loaded in this process: its image (which calls its
// routines in its convention), its records as checked, the text buffers the
// host gives its string elements.
struct LoadedImage {
    std::unique_ptr<ModuleImage> module;
    GaugeLinkage* linkage = nullptr;
    GaugeImportTable* import_table = nullptr;
    std::vector<ElementHeader*> elements;
    std::vector<const MouseArea*> child_areas;
    const MouseArea* tooltip = nullptr;
    std::vector<std::unique_ptr<std::array<char, GAUGE_STRING_BUFFER_BYTES>>> text_buffers;
};

namespace {

// The images loaded in this process, by the file they came from (device and
// inode: every path to one file finds its one image).
struct LoadedImages {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<LoadedImage>> by_file;
};

// Never destroyed: a Module held in a static object of its own (a program's,
// a benchmark's) may outlive any static made after it.
LoadedImages& loaded_images() {
    static LoadedImages& images = *new LoadedImages;
    return images;
}

constexpr int MAX_FAILURE_RECORDS = 256;

// This build's record size of each element kind.
constexpr std::size_t ELEMENT_RECORD_BYTES[] = {
    sizeof(StaticImageElement), sizeof(NeedleElement), sizeof(StringElement), sizeof(SliderElement),
    sizeof(IconElement),        sizeof(MovingImageElement), sizeof(SpriteElement),
};
static_assert(std::size(ELEMENT_RECORD_BYTES) == ELEMENT_KIND_COUNT);

std::string address_text(const void* p) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Whether a NUL lies in the n bytes at p. The bytes are the module's, read
// as they lie: past the end of one of its objects (a name without its NUL)
// they are still its image, which the sanitizer's marks must not stop.
__attribute__((no_sanitize("address"))) bool ends_within(const char* p, uintptr_t n) {
    for (uintptr_t i = 0; i < n; ++i)
        if (p[i] == '\0') return true;
    return false;
}

// Every address a module's records give the host: it lies in the module's
// own image, whole, or the load fails naming the record. A string ends
// there; a routine lies in the image's code.
class ImageBounds {
public:
    ImageBounds(const std::string& path, std::span<const ImageRange> ranges) : path_(path), ranges_(ranges) {}

    template <class T> T* record(T* p, const std::string& what, uint64_t count = 1) const {
        if (count > UINT32_MAX || !holds(p, count * sizeof(T), false))
            throw LoadError(path_ + ": " + what + " at " + address_text(p) + " lies outside the module's image");
        return p;
    }
    const char* string(const char* p, const std::string& what) const {
        const auto address = reinterpret_cast<uintptr_t>(p);
        for (const ImageRange& r : ranges_)
            if (address >= r.begin && address < r.end && ends_within(p, r.end - address)) return p;
        throw LoadError(path_ + ": " + what + " at " + address_text(p) +
                        (holds(p, 1, false) ? " does not end inside the module's image"
                                            : " lies outside the module's image"));
    }
    template <class Routine> void code(Routine routine, const std::string& what) const {
        const void* p = reinterpret_cast<const void*>(routine);
        if (!holds(p, 1, true))
            throw LoadError(path_ + ": " + what + " at " + address_text(p) + " lies outside the module's code");
    }

private:
    bool holds(const void* p, uint64_t bytes, bool code) const {
        const auto address = reinterpret_cast<uintptr_t>(p);
        for (const ImageRange& r : ranges_)
            if ((r.code || !code) && address >= r.begin && address < r.end && bytes <= r.end - address) return true;
        return false;
    }

    const std::string& path_;
    std::span<const ImageRange> ranges_;
};

void check_records(const std::string& path, LoadedImage& image) {
    const ImageBounds bounds(path, image.module->ranges());
    image.linkage = static_cast<GaugeLinkage*>(image.module->find_export("Linkage"));
    image.import_table = static_cast<GaugeImportTable*>(image.module->find_export("ImportTable"));
    if (image.linkage == nullptr || image.import_table == nullptr)
        throw LoadError(path + ": not a gauge module (no Linkage or ImportTable export)");
    bounds.record(image.linkage, "Linkage");
    bounds.record(image.import_table, "ImportTable");
    if (image.linkage->module_id != LINKAGE_MODULE_ID)
        throw LoadError(path + ": Linkage has module id " + std::to_string(image.linkage->module_id) +
                        ", not 0x13");
    if (image.import_table->entries[0].id != GAUGE_IMPORT_HOST_TABLE_ID)
        throw LoadError(path + ": ImportTable has no host table entry");
    if (image.linkage->module_init != nullptr) bounds.code(image.linkage->module_init, "init routine");
    if (image.linkage->module_deinit != nullptr) bounds.code(image.linkage->module_deinit, "deinit routine");
    const GaugeHeader* gauge = image.linkage->gauges[0];
    if (gauge == nullptr) throw LoadError(path + ": Linkage lists no gauge");
    // The header and the gauge state word after it.
    bounds.record(reinterpret_cast<const char*>(gauge), "gauge header", sizeof(GaugeHeader) + sizeof(int32_t));
    if (gauge->version != GAUGE_HEADER_VERSION || gauge->name == nullptr || gauge->chain_root == nullptr ||
        gauge->service == nullptr || gauge->mouse_areas == nullptr)
        throw LoadError(path + ": incomplete gauge header");
    bounds.string(gauge->name, "gauge name");
    bounds.code(gauge->service, "service routine");
    if (*bounds.record(gauge->chain_root, "element chain root") == nullptr)
        throw LoadError(path + ": incomplete gauge header");

    for (ElementHeader* e = *gauge->chain_root; e != nullptr;
         e = e->next != nullptr ? e->next->elements[0] : nullptr) {
        if (image.elements.size() == MAX_ELEMENTS)
            throw LoadError(path + ": element chain longer than " + std::to_string(MAX_ELEMENTS));
        const std::string element = "element " + std::to_string(image.elements.size() + 1);
        bounds.record(e, element);
        if (e->kind >= ELEMENT_KIND_COUNT)
            throw LoadError(path + ": " + element + " has unknown kind " + std::to_string(e->kind));
        const ElementKindInfo& kind = ELEMENT_KINDS[e->kind];
        bounds.record(reinterpret_cast<const char*>(e), element + " (" + kind.name() + ")",
                      ELEMENT_RECORD_BYTES[e->kind]);
        for (uint32_t i = 0; i < kind.values; ++i) {
            UpdateCallback update;
            std::memcpy(&update, reinterpret_cast<const char*>(e) + kind.callbacks[i], sizeof update);
            if (update != nullptr) bounds.code(update, element + "'s update callback");
        }
        if (e->kind == ELEMENT_NEEDLE) {
            const auto* needle = reinterpret_cast<const NeedleElement*>(e);
            if (needle->table != nullptr)
                bounds.record(needle->table, element + "'s nonlinearity table", needle->table_entries);
        }
        if (e->failures != nullptr) {
            for (const FailureRecord* f = e->failures;; ++f) {
                if (f - e->failures == MAX_FAILURE_RECORDS)
                    throw LoadError(path + ": " + element + "'s failure list has no end");
                if (bounds.record(f, element + "'s failure list")->words[0] == 0) break;
            }
        }
        if (e->next != nullptr) bounds.record(e->next, element + "'s next list");
        image.elements.push_back(e);
    }

    for (const MouseArea* area = gauge->mouse_areas;; ++area) {
        if (area - gauge->mouse_areas == MAX_MOUSE_RECORDS)
            throw LoadError(path + ": mouse area list has no end");
        const std::string record = "mouse area record " + std::to_string(area - gauge->mouse_areas + 1);
        bounds.record(area, area == gauge->mouse_areas ? "mouse area list" : record);
        if (area->type == MOUSE_END_OF_LIST) break;
        if (area->type == MOUSE_TOOLTIP) {
            if (area->target.text != nullptr) bounds.string(area->target.text, "tooltip text");
            if (area->arguments != nullptr) bounds.record(area->arguments, "tooltip arguments");
            image.tooltip = area;
        }
        if (area->type == MOUSE_CHILD) {
            if (area->target.callback == nullptr)
                throw LoadError(path + ": child mouse area without a callback");
            bounds.code(area->target.callback, record + "'s callback");
            image.child_areas.push_back(area);
        }
    }
}

std::shared_ptr<LoadedImage> load_image(const std::string& path) {
    auto image = std::make_shared<LoadedImage>();
    image->module = open_module_image(path);
    check_records(path, *image);
    return image;
}

} // namespace

template <class Call> void Module::call_module(Call call) {
    sim::State* outer = active_simulation;
    active_simulation = &simulation_;
    try {
        call();
    } catch (...) {
        active_simulation = outer;
        throw;
    }
    active_simulation = outer;
}

Module::Module(const std::string& path, sim::State& simulation, LoadOptions options)
    : simulation_(simulation) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        throw LoadError(path + ": cannot load as a module: " + std::strerror(errno));
    LoadedImages& images = loaded_images();
    std::lock_guard hold(images.lock);
    std::weak_ptr<LoadedImage>& known = images.by_file[{file.st_dev, file.st_ino}];
    image_ = known.lock();
    const bool first = image_ == nullptr;
    if (first) {
        try {
            image_ = load_image(path);
        } catch (...) {
            images.by_file.erase({file.st_dev, file.st_ino});
            throw;
        }
        known = image_;
    }
    for (ElementHeader* e : image_->elements) elements_.push_back({e, {}, {}});
    if (first) start(options);
}

// What the first Module of an image does: the host table, the text buffers,
// init and PRE_INITIALIZE.
void Module::start(LoadOptions options) {
    if (options.write_import_table) image_->import_table->entries[0].host_table = image_->module->host_table();
    for (ElementHeader* e : image_->elements) {
        if (e->kind != ELEMENT_STRING) continue;
        image_->text_buffers.push_back(std::make_unique<std::array<char, GAUGE_STRING_BUFFER_BYTES>>());
        reinterpret_cast<StringElement*>(e)->text_buffer = image_->text_buffers.back()->data();
    }
    call_module([&] {
        if (image_->linkage->module_init != nullptr) image_->module->call(image_->linkage->module_init);
    });
    service(PANEL_SERVICE_PRE_INITIALIZE);
}

Module::~Module() {
    LoadedImages& images = loaded_images();
    std::lock_guard hold(images.lock);
    if (image_.use_count() > 1) return; // another Module runs the image on
    // A module that broke the calling convention has said so already, at the
    // call that did it; its unload goes on.
    try {
        service(PANEL_SERVICE_PRE_KILL);
        call_module([&] {
            if (image_->linkage->module_deinit != nullptr) image_->module->call(image_->linkage->module_deinit);
        });
    } catch (const LoadError&) {
    }
    for (ElementHeader* e : image_->elements)
        if (e->kind == ELEMENT_STRING) reinterpret_cast<StringElement*>(e)->text_buffer = nullptr;
    image_->import_table->entries[0].host_table = nullptr;
    std::erase_if(images.by_file, [&](const auto& entry) { return entry.second.lock() == image_; });
    image_.reset(); // unloads while the registry is held: no new Module finds it half gone
}

const GaugeLinkage& Module::linkage() const { return *image_->linkage; }
const GaugeImportTable& Module::import_table() const { return *image_->import_table; }
GaugeHeader& Module::header() const { return *image_->linkage->gauges[0]; }
const std::vector<const MouseArea*>& Module::child_areas() const { return image_->child_areas; }
std::vector<uint8_t> Module::bitmap(uint32_t id) const { return image_->module->bitmap(id); }

int32_t Module::first_draw_flag() const {
    int32_t flag;
    std::memcpy(&flag, reinterpret_cast<const char*>(&header()) + sizeof(GaugeHeader), sizeof flag);
    return flag;
}

const char* Module::tooltip() const {
    return image_->tooltip != nullptr ? image_->tooltip->target.text : nullptr;
}

void Module::as_module(const std::function<void()>& call) { call_module(call); }

void Module::service(int32_t phase, uint32_t extra) {
    call_module([&] { image_->module->call(header().service, &header(), phase, extra); });
}

namespace {

// A field of a record at a byte offset of this build's layout, read as bytes:
// the records are packed.
template <class T> T field_at(const ElementHeader* e, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(e) + offset, sizeof value);
    return value;
}

} // namespace

void Module::update_elements() {
    call_module([&] {
        for (ElementView& element : elements_) {
            ElementHeader* e = element.record;
            const ElementKindInfo& kind = element.kind_info();
            for (uint32_t i = 0; i < kind.source_count; ++i) {
                auto* source = reinterpret_cast<MODULE_VAR*>(reinterpret_cast<char*>(e) + kind.sources[i]);
                if (source->id != 0) simulation_.lookup_var(*source);
            }
            for (uint32_t i = 0; i < kind.values; ++i) {
                auto update = field_at<UpdateCallback>(e, kind.callbacks[i]);
                element.values[i] = update != nullptr ? image_->module->call(update, e) : 0.0;
            }
            if (e->kind == ELEMENT_STRING) {
                const char* buffer = reinterpret_cast<StringElement*>(e)->text_buffer;
                element.text.assign(buffer, strnlen(buffer, GAUGE_STRING_BUFFER_BYTES));
            }
        }
    });
}

void Module::run_frame() {
    service(PANEL_SERVICE_PRE_UPDATE);
    update_elements();
    service(PANEL_SERVICE_PRE_DRAW);
}

const MouseArea* Module::area_at(int32_t x, int32_t y, uint32_t event) const {
    for (const MouseArea* area : image_->child_areas)
        if ((area->flags & event) == event && contains(*area, x, y)) return area;
    return nullptr;
}

int32_t Module::call_area(const MouseArea& area, int32_t x, int32_t y, uint32_t event) {
    MousePosition position{relative(x, area.x), relative(y, area.y)};
    int32_t result = 0;
    call_module([&] { result = image_->module->call(area.target.callback, &position, event); });
    return result;
}

int Module::click(int32_t x, int32_t y) { return press_and_hold(x, y, 0); }

int Module::press_and_hold(int32_t x, int32_t y, int repeats) {
    const MouseArea* area = area_at(x, y, MOUSE_LEFT_SINGLE);
    if (area == nullptr) return 0;
    call_area(*area, x, y, MOUSE_LEFT_SINGLE);
    int calls = 1;
    for (int i = 0; i < repeats; ++i) calls += repeat(x, y);
    return calls;
}

int Module::repeat(int32_t x, int32_t y) {
    const MouseArea* area = area_at(x, y, MOUSE_LEFT_SINGLE | MOUSE_REPEAT);
    if (area == nullptr) return 0;
    call_area(*area, x, y, MOUSE_LEFT_SINGLE | MOUSE_REPEAT);
    return 1;
}

int Module::drag(MousePosition start, std::span<const MousePosition> steps) {
    const MouseArea* area = area_at(start.x, start.y, MOUSE_LEFT_DRAG);
    if (area == nullptr) return 0;
    for (const MousePosition& step : steps) call_area(*area, step.x, step.y, MOUSE_LEFT_DRAG);
    return static_cast<int>(steps.size());
}

std::string artwork_directory(const std::string& module_path, const std::string& gauge_name) {
    auto slash = module_path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : module_path.substr(0, slash);
    return directory + "/../artwork/" + gauge_name;
}

} // namespace standin
