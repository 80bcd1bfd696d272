// The host interface as a gauge module sees it: service phases, the module
// variable record, the host function table and the calling convention.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function the host calls in a module, and every host-table function a
// module calls, uses __stdcall on 32-bit Windows and the default C convention
// elsewhere.
#if defined(_WIN32) && defined(__i386__)
#define GAUGE_CALL __stdcall
#else
#define GAUGE_CALL
#endif

// Phases of the gauge service routine; any other number is ignored.
enum : int32_t {
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_PRE_KILL = 12,
};

// Bytes of the text buffer the host gives a string element, NUL included.
inline constexpr std::size_t GAUGE_STRING_BUFFER_BYTES = 128;

// Id of the import-table entry that carries the host function table.
inline constexpr uint32_t GAUGE_IMPORT_HOST_TABLE_ID = 0x0F;

#pragma pack(push, 4)

// A token variable as lookup_var fills it. 28 bytes, the same in every build.
struct MODULE_VAR {
    uint32_t id;            // token variable number; 0 names none
    uint32_t host_word1;    // for the host's use
    uint32_t host_word2;    // for the host's use
    double value;           // written by lookup_var
    uint32_t host_words[2]; // for the host's use
};
static_assert(sizeof(MODULE_VAR) == 28);
static_assert(offsetof(MODULE_VAR, value) == 12);

using TriggerKeyEventFn = int32_t(GAUGE_CALL*)(uint32_t event_id, uint32_t value);
using LookupVarFn = void(GAUGE_CALL*)(MODULE_VAR* var);

// The host's function table. Only two entries are used; the others stay
// opaque. On 32-bit builds trigger_key_event sits at byte 0x90 and lookup_var
// at 0xA0; the 64-bit build keeps the same entry numbers (36 and 40).
struct GaugeHostTable {
    void* unused_entries_0_35[36];
    TriggerKeyEventFn trigger_key_event;
    void* unused_entries_37_39[3];
    LookupVarFn lookup_var;
};
static_assert(offsetof(GaugeHostTable, trigger_key_event) == 36 * sizeof(void*));
static_assert(offsetof(GaugeHostTable, lookup_var) == 40 * sizeof(void*));
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(GaugeHostTable, trigger_key_event) == 0x90);
static_assert(offsetof(GaugeHostTable, lookup_var) == 0xA0);
#endif

#pragma pack(pop)
