# The test side shared by the tests and the benchmarks: the screens' layout, PNG files, the real-window harness and a player's steps.
include_guard(GLOBAL)

# The layout the tests and benchmarks expect (layout.h), written apart from the game's constants.
add_library(test_layout INTERFACE)
target_include_directories(test_layout INTERFACE ${CMAKE_CURRENT_LIST_DIR})

# Pictures and PNG files (picture_file.h): the one PNG reader on the test side.
add_library(test_pictures STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_file.cpp)
target_include_directories(test_pictures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_pictures PRIVATE PkgConfig::SPNG noughts_warnings)

# Xvfb, programs started on it, XTest input and screenshots (window/x_harness.h).
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLIB REQUIRED IMPORTED_TARGET x11 xtst)
add_library(x_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/window/x_harness.cpp)
target_include_directories(x_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR}/window)
target_link_libraries(x_harness PUBLIC PkgConfig::XLIB test_pictures PRIVATE noughts_warnings)

# A player's steps through the game's window (window/game_steps.h), without GoogleTest.
add_library(game_steps STATIC ${CMAKE_CURRENT_LIST_DIR}/window/game_steps.cpp)
target_link_libraries(game_steps PUBLIC x_harness test_layout PRIVATE noughts_warnings)
