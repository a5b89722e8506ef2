/* Reads a shell shortcut (.lnk) through IShellLink and starts its program as Explorer does.
 *
 * Usage: shortcut.exe show LNK    prints the target, the working folder and the icon's
 *                                 file and index, one a line
 *        shortcut.exe start LNK   starts the target with the shortcut's arguments in its
 *                                 working folder, waits for it and exits with its status
 * Exits 2 when the shortcut cannot be read or its program cannot be started. */
#define WIN32_LEAN_AND_MEAN
#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stdio.h>

static void printLine(const wchar_t* text) {
    char utf8[4 * MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, (int)sizeof utf8, NULL, NULL);
    printf("%s\n", utf8);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) return 2;
    IShellLinkW* link = NULL;
    IPersistFile* file = NULL;
    if (FAILED(CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, &IID_IShellLinkW,
                                (void**)&link)) ||
        FAILED(IShellLinkW_QueryInterface(link, &IID_IPersistFile, (void**)&file)) ||
        FAILED(IPersistFile_Load(file, argv[2], STGM_READ))) {
        fwprintf(stderr, L"shortcut: cannot read %ls\n", argv[2]);
        return 2;
    }
    wchar_t target[MAX_PATH] = L"", folder[MAX_PATH] = L"", icon[MAX_PATH] = L"";
    wchar_t arguments[1024] = L"";
    int iconIndex = 0;
    IShellLinkW_GetPath(link, target, MAX_PATH, NULL, SLGP_RAWPATH);
    IShellLinkW_GetWorkingDirectory(link, folder, MAX_PATH);
    IShellLinkW_GetIconLocation(link, icon, MAX_PATH, &iconIndex);
    IShellLinkW_GetArguments(link, arguments, 1024);

    if (wcscmp(argv[1], L"show") == 0) {
        printLine(target);
        printLine(folder);
        printLine(icon);
        printf("%d\n", iconIndex);
        fflush(stdout);
        return 0;
    }
    if (wcscmp(argv[1], L"start") != 0) return 2;
    wchar_t commandLine[MAX_PATH + 1024 + 4];
    swprintf(commandLine, sizeof commandLine / sizeof *commandLine, L"\"%ls\" %ls", target, arguments);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(target, commandLine, NULL, NULL, FALSE, 0, NULL, folder[0] ? folder : NULL,
                        &startup, &process)) {
        fwprintf(stderr, L"shortcut: cannot start %ls (error %lu)\n", target, GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    return (int)status;
}
