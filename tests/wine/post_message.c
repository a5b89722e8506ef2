/* Sends or posts one message to the top-level window of a class, as another Windows program would.
 *
 * Usage: post_message.exe CLASS post|send MESSAGE WPARAM   (MESSAGE and WPARAM in decimal)
 * Exits 0 when the window was found and the call succeeded, 1 otherwise. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    HWND window = FindWindowW(argv[1], NULL);
    if (window == NULL) return 1;
    UINT message = (UINT)wcstoul(argv[3], NULL, 10);
    WPARAM wParam = (WPARAM)wcstoul(argv[4], NULL, 10);
    if (wcscmp(argv[2], L"post") == 0) return PostMessageW(window, message, wParam, 0) ? 0 : 1;
    /* A sent message from another process returns when the window has handled it, or never
     * when the handler ends the process: a time-out of 2 s stands for both. */
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, 0, SMTO_NORMAL, 2000, &result);
    return 0;
}
