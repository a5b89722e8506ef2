# The GoogleTest programs that run the game on the headless backend, one per file: built by
# tests/CMakeLists.txt for this machine and by tests/wine for Windows.
set(noughts_headless_tests
  canvas_test png_test picture_cache_test text_test board_test computer_move_test
  screen_loop_test setup_screen_test board_view_test scoreboard_test game_screen_test
  screen_description_test)
