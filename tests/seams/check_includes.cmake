# Fails, naming each one, when an include in the game's layers or the platform's folders breaks
# the include rule. Run with -P; ROOT is the source tree, LAYERS the layers' folders separated by
# commas.
include(${CMAKE_CURRENT_LIST_DIR}/include_rule.cmake)
string(REPLACE "," ";" layers "${LAYERS}")
include_rule_scan(${ROOT} "${layers}" faults)
include_rule_scan_platform(${ROOT} platform_faults)
list(APPEND faults ${platform_faults})
if(faults)
  list(JOIN faults "\n  " report)
  message(FATAL_ERROR "Includes that break the rule:\n  ${report}")
endif()
