# Builds a layer's probes in one run that goes on past failures and checks each against what the
# layer may see: a probe that compiles must compile, and one that fails must fail on its own
# include not being found. Run with -P; BUILD_DIR, TARGET, MANIFEST (one "source|expect|spelling"
# a line) and GENERATOR come from tests/seams/CMakeLists.txt.

file(STRINGS ${MANIFEST} probes)
set(sources "")
foreach(entry IN LISTS probes)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 source)
  list(APPEND sources ${source})
endforeach()
# Compiled afresh on every run, whatever the build tree holds from the last.
file(TOUCH ${sources})

# Several probes at a time, each probe's lines kept together.
if(GENERATOR MATCHES "Makefiles")
  set(keep_going -k -j 4 --output-sync=target)
elseif(GENERATOR MATCHES "Ninja")
  set(keep_going -k 0 -j 4)
else()
  message(FATAL_ERROR "no way to go on past failures with the ${GENERATOR} generator")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} -- ${keep_going}
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
# One list entry a line: no separators or brackets of CMake's lists inside a line.
string(REGEX REPLACE "[][;]" "," output "${output}")
string(REPLACE "\n" ";" lines "${output}")

set(wrong "")
foreach(entry IN LISTS probes)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 source)
  list(GET fields 1 expect)
  list(GET fields 2 spelling)
  cmake_path(GET source FILENAME name)
  # The compiler's lines about this probe, the make lines about its object aside.
  set(said "")
  foreach(line IN LISTS lines)
    string(FIND "${line}" "/${name}:" at)
    if(at GREATER -1)
      list(APPEND said "${line}")
    endif()
  endforeach()
  string(REGEX REPLACE "^[\"<](.*)[\">]$" "\\1" header "${spelling}")
  if(expect STREQUAL "compiles" AND said)
    list(APPEND wrong "#include ${spelling} does not compile: ${said}")
  elseif(expect STREQUAL "fails")
    set(not_found FALSE)
    foreach(line IN LISTS said)
      # GCC's words for a header that is not found, then clang's.
      string(FIND "${line}" "${name}:1:" direct)
      string(FIND "${line}" "${header}: No such file or directory" gcc)
      string(FIND "${line}" "'${header}' file not found" clang)
      if(direct GREATER -1 AND (gcc GREATER -1 OR clang GREATER -1))
        set(not_found TRUE)
      endif()
    endforeach()
    if(NOT not_found)
      if(said)
        list(APPEND wrong "#include ${spelling} fails, but not as not found: ${said}")
      else()
        list(APPEND wrong "#include ${spelling} compiles")
      endif()
    endif()
  endif()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " report)
  message(FATAL_ERROR "${TARGET}: these includes break the seam:\n  ${report}")
endif()
