// A bare SDL2 program: a black 574 x 468 window that waits for events until closed; the reference for start-up and memory.
//
// It shows its window the way the game's SDL backend does (video only, the
// window surface without OpenGL), so the difference to the game is what the
// game adds: its pictures, fonts, canvas, threads and queue.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare_sdl", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 574, 468, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "bare_sdl: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    auto showBlack = [&] {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) return;
        SDL_FillRect(surface, nullptr, 0);
        SDL_UpdateWindowSurface(window);
    };
    showBlack();
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            showBlack();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
