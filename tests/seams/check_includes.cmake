# Fails, naming each one, when an include in the game's layers breaks the include rule. Run with
# -P; ROOT is the source tree, LAYERS the layers' folders separated by commas.
include(${CMAKE_CURRENT_LIST_DIR}/include_rule.cmake)
string(REPLACE "," ";" layers "${LAYERS}")
include_rule_scan(${ROOT} "${layers}" faults)
if(faults)
  list(JOIN faults "\n  " report)
  message(FATAL_ERROR "Includes that break the rule:\n  ${report}")
endif()
