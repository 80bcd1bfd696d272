// The parts of a module that are the same in every gauge: the exported
// records, the standard service routine with its sound-library binding, and
// the calls into the host.
#include "framework/gauge.h"
#include "framework/library_loader.h"

#if defined(_WIN32)
#define GAUGE_EXPORT
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

} // namespace

extern "C" {

GAUGE_EXPORT constinit GaugeLinkage Linkage = {
    LINKAGE_MODULE_ID, module_init, module_deinit, 0, 0, LINKAGE_MODULE_VERSION,
    {&gauge.header, nullptr},
};

GAUGE_EXPORT constinit GaugeImportTable ImportTable = {{
    {GAUGE_IMPORT_HOST_TABLE_ID, nullptr},
    {0, nullptr},
}};

} // extern "C"

constinit FailureRecord empty_failure_list[1] = {};
constinit const TooltipArguments no_tooltip_arguments = {};
constinit int32_t power_flag = 0;

namespace {

// ---- the sound library ----------------------------------------------------

constexpr char SOUND_LIBRARY[] = "GaugeSound";

using SoundTerminate = void(GAUGE_CALL*)();

// Gauge state slots of the binding; no gauge plays a sound, but the library
// is bound and released as every gauge of the panel does.
struct SoundBinding {
    LibraryHandle library;
    LibraryEntry play;
    LibraryEntry stop;
    LibraryEntry terminate;
};
constinit SoundBinding sound = {};

// Whether the handle is a reference this gauge loaded itself. While it holds
// one, finding the library again gives the same handle and the same entry
// points, so an update need not ask the loader at all.
constinit bool sound_reference_held = false;

LibraryEntry sound_entry(const char* name) {
    return sound.library != nullptr ? library_entry(sound.library, name) : nullptr;
}

void bind_sound_entries() {
    sound.play = sound_entry("GaugePlaySound");
    sound.stop = sound_entry("GaugeStopSound");
    sound.terminate = sound_entry("TerminateSounds");
}

// The already loaded library, else a newly loaded one; 0 when neither works.
void find_or_load_sound_library() {
    sound.library = library_find(SOUND_LIBRARY);
    if (sound.library == nullptr) {
        sound.library = library_load(SOUND_LIBRARY);
        sound_reference_held = sound.library != nullptr;
    }
}

// ---- the host -------------------------------------------------------------

// The host table as the host last wrote it; read at every call.
GaugeHostTable* host_table() { return ImportTable.entries[0].host_table; }

void refresh(MODULE_VAR& var) {
    if (GaugeHostTable* host = host_table(); host != nullptr && host->lookup_var != nullptr)
        host->lookup_var(&var);
}

} // namespace

void send_key_event(uint32_t event_id, uint32_t value) {
    if (GaugeHostTable* host = host_table(); host != nullptr && host->trigger_key_event != nullptr)
        host->trigger_key_event(event_id, value);
}

int32_t truncated(const MODULE_VAR* source, int32_t) { return truncate_to_int32(source->value); }

void GAUGE_CALL standard_service_routine(GaugeHeader*, int32_t phase, uint32_t) {
    switch (phase) {
    case PANEL_SERVICE_PRE_INITIALIZE:
        if (sound.library == nullptr) {
            sound.library = library_load(SOUND_LIBRARY);
            sound_reference_held = sound.library != nullptr;
        }
        bind_sound_entries();
        break;

    case PANEL_SERVICE_PRE_UPDATE:
        // A library found but not loaded by this gauge may go away with the
        // gauge that loaded it, and a missing one may appear: look again.
        if (!sound_reference_held) {
            find_or_load_sound_library();
            bind_sound_entries();
        }
        for (MODULE_VAR& var : gauge.module_vars) refresh(var);
        for (const ComputedSlot& computed : gauge.computed_slots)
            if (computed.compute != nullptr)
                *computed.slot = computed.compute(computed.source, *computed.slot);
        break;

    case PANEL_SERVICE_PRE_DRAW:
        if (gauge.first_draw_flag == 0) {
            gauge.first_draw_flag = 1;
            for (const ComputedSlot& computed : gauge.computed_slots) *computed.slot = 0;
        }
        break;

    case PANEL_SERVICE_PRE_KILL:
        // The library is freed below: free only a reference of this gauge's
        // own. One it found loaded by another gauge it takes first, so the
        // other gauge keeps the library it holds.
        if (sound_reference_held) {
            find_or_load_sound_library();
        } else {
            sound.library = library_load(SOUND_LIBRARY);
        }
        bind_sound_entries();
        if (sound.terminate != nullptr) reinterpret_cast<SoundTerminate>(sound.terminate)();
        if (sound.library != nullptr) library_free(sound.library);
        // Forget the freed library: a gauge killed and initialised again (a
        // panel reload) must take a reference of its own, not free another
        // gauge's at its next kill.
        sound = {};
        sound_reference_held = false;
        break;

    default:
        break;
    }
}
