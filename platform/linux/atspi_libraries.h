// ATK, atk-bridge and GLib, loaded when the accessibility thread starts rather than when the program starts.
#pragma once

#include <atk-bridge.h>
#include <atk/atk.h>

// Every call the accessibility files make into the libraries; their casts
// and type macros (ATK_OBJECT, ATK_TYPE_*) would call them too, so those
// files use plain casts and the *_get_type calls here instead.
#define NOUGHTS_ATSPI_CALLS(X)                                                                   \
    X(atk_bridge_adaptor_init) X(atk_bridge_adaptor_cleanup)                                     \
    X(atk_object_get_type) X(atk_component_get_type) X(atk_window_get_type) X(atk_action_get_type) \
    X(atk_table_get_type) X(atk_util_get_type) X(atk_text_get_type)                              \
    X(atk_object_add_relationship)                                                               \
    X(atk_object_initialize) X(atk_object_get_name) X(atk_object_set_name)                       \
    X(atk_object_set_description) X(atk_object_set_role) X(atk_object_get_parent)               \
    X(atk_object_set_parent) X(atk_object_notify_state_change)                                   \
    X(atk_state_set_new) X(atk_state_set_add_state)                                              \
    X(g_type_register_static) X(g_type_add_interface_static) X(g_type_class_ref)                \
    X(g_type_class_unref) X(g_type_class_peek_parent) X(g_type_check_instance_is_a)             \
    X(g_object_new) X(g_object_ref) X(g_object_unref) X(g_signal_lookup) X(g_signal_emit_by_name) \
    X(g_main_loop_new) X(g_main_loop_run) X(g_main_loop_quit) X(g_main_loop_unref)             \
    X(g_idle_add) X(g_timeout_add) X(g_log_set_default_handler)                                 \
    X(g_utf8_strlen) X(g_utf8_offset_to_pointer) X(g_utf8_get_char) X(g_strndup)           \
    X(g_strdup_printf) X(g_malloc) X(g_slist_prepend)

namespace atspi {

struct AtspiCalls {
#define NOUGHTS_ATSPI_CALL(name) decltype(&::name) name = nullptr;
    NOUGHTS_ATSPI_CALLS(NOUGHTS_ATSPI_CALL)
#undef NOUGHTS_ATSPI_CALL
};

// The calls, filled by loadAtspiCalls on the accessibility thread before it
// makes any, and read by the other threads only once the bridge is on
// (atspi.cpp, under its slot's mutex).
extern AtspiCalls calls;

// Loads libatk-bridge-2.0.so.0, which brings ATK, GLib and the rest with it,
// kept for the process; false when it or one of the calls is missing. The
// program starts sooner, and without an accessibility bus stays about
// 1.5 MiB smaller, for not loading them when it starts (docs/benchmarks.md).
bool loadAtspiCalls();

}  // namespace atspi
