/* A UI Automation client in a process of its own: prints the tree of the game's window, one element a line.
 *
 * Usage: uia_client.exe [CLASS]   (default "noughts window", the game's window class)
 *        uia_client.exe --reading [CLASS]
 * With --reading it reads the tree over and over, for ever, releasing
 * nothing, and writes "read N" after the Nth reading: a client for a test to
 * kill or stop in the middle of a read while it holds the game's elements.
 * Each line: "CONTROLTYPE NAME", the control type as its number (50000 a
 * button, 50013 a radio button, 50026 a group, 50028 a data grid, 50029 a
 * data item, 50020 a text), every element of the window's subtree in
 * UiaFind's order; an element with a place in a set says it after a comma,
 * as ", 1 of 2" (UIA_PositionInSetPropertyId, UIA_SizeOfSetPropertyId).
 * Wine 8 reads no pattern's property across processes (a radio button's
 * IsSelected among them: its client answers "not supported"). Exit
 * status 1 with a line on stderr when the window or its tree cannot be read.
 *
 * mingw-w64 declares none of the client's functions and has no import
 * library for uiautomationcore.dll: they are declared here as the Windows SDK
 * declares them and looked up at run time.
 *
 * Under Wine 8 the client first takes one reference to a provider in the
 * game's process and keeps it (holdWineProvider), and it ends at once after
 * its last line, releasing nothing: see holdWineProvider for why.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <ole2.h>
#include <stdio.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>
#include <oleacc.h>

DECLARE_HANDLE(HUIANODE);

enum TreeScope { TreeScope_Element = 0x01, TreeScope_Children = 0x02, TreeScope_Descendants = 0x04 };
enum AutomationElementMode { AutomationElementMode_None = 0x00, AutomationElementMode_Full = 0x01 };
enum ConditionType { ConditionType_True = 0x00 };
struct UiaCondition {
    enum ConditionType ConditionType;
};
struct UiaCacheRequest {
    struct UiaCondition *pViewCondition;
    enum TreeScope Scope;
    PROPERTYID *pProperties;
    int cProperties;
    PATTERNID *pPatterns;
    int cPatterns;
    enum AutomationElementMode automationElementMode;
};
struct UiaFindParams {
    int MaxDepth;
    BOOL FindFirst;
    BOOL ExcludeRoot;
    struct UiaCondition *pFindCondition;
};

typedef HRESULT(WINAPI *UiaNodeFromHandleCall)(HWND, HUIANODE *);
typedef HRESULT(WINAPI *UiaFindCall)(HUIANODE, struct UiaFindParams *, struct UiaCacheRequest *, SAFEARRAY **,
                                     SAFEARRAY **, SAFEARRAY **);
typedef HRESULT(WINAPI *UiaHUiaNodeFromVariantCall)(VARIANT *, HUIANODE *);
typedef HRESULT(WINAPI *UiaGetPropertyValueCall)(HUIANODE, PROPERTYID, VARIANT *);

static FARPROC need(HMODULE module, const char *name) {
    FARPROC call = GetProcAddress(module, name);
    if (call == NULL) {
        fprintf(stderr, "uia_client: uiautomationcore.dll has no %s\n", name);
        exit(1);
    }
    return call;
}

/* Wine 8 reads a window in another process through two COM interfaces of its
 * own. Each step of a search fetches an IWineUiaProvider from the game, calls
 * it once and releases it. When that release removes the game's last such
 * provider, Wine's COM unregisters the interface and waits for its calls to
 * end, and that wait can miss the end of the call that has just answered
 * (more often on a loaded machine): the game's RPC thread then waits for
 * ever, holding COM's lock on registered interfaces. This client then hangs,
 * and the next client's WM_GETOBJECT stops the game's window thread for good
 * (it waits for Wine's provider thread, which waits for that lock).
 * Holding one of the game's providers keeps the interface registered, so the
 * wait never happens: the reference is taken before any search and kept, and
 * since Wine never takes back the references of a process that has ended,
 * it keeps the interface registered for the rest of the game. Windows has
 * neither interface, and this is skipped there. The identifiers are those of
 * Wine 8's private IDL (dlls/uiautomationcore/uia_classes.idl). */
enum { kUiaRootObjectId = -25 }; /* uiautomationcoreapi.h */
static const GUID kWineUiaNodeIid = {0xbccb6799, 0xd831, 0x4057, {0xbd, 0x50, 0x64, 0x25, 0x82, 0x3f, 0xf1, 0xa3}};
typedef struct WineUiaNode WineUiaNode;
struct WineUiaNodeCalls {
    HRESULT(STDMETHODCALLTYPE *QueryInterface)(WineUiaNode *, REFIID, void **);
    ULONG(STDMETHODCALLTYPE *AddRef)(WineUiaNode *);
    ULONG(STDMETHODCALLTYPE *Release)(WineUiaNode *);
    HRESULT(STDMETHODCALLTYPE *get_provider)(WineUiaNode *, int, IUnknown **);
};
struct WineUiaNode {
    const struct WineUiaNodeCalls *calls;
};

/* Ends the process at once with status, the output written, no reference
 * released (a release is what can stop the game under Wine). */
static void finish(int status) {
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), (UINT)status);
}

static void holdWineProvider(HWND window) {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == NULL) return;
    LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, (LPARAM)kUiaRootObjectId);
    WineUiaNode *node = NULL;
    IUnknown *provider = NULL;
    if (answer == 0 || FAILED(ObjectFromLresult(answer, &kWineUiaNodeIid, 0, (void **)&node)) || node == NULL ||
        FAILED(node->calls->get_provider(node, 0, &provider)) || provider == NULL) {
        fprintf(stderr, "uia_client: could not hold a provider of the game's\n");
        finish(1);
    }
    /* node and provider are never released. */
}

struct Calls {
    UiaNodeFromHandleCall nodeFromHandle;
    UiaFindCall find;
    UiaHUiaNodeFromVariantCall nodeFromVariant;
    UiaGetPropertyValueCall propertyValue;
};

/* Reads the window's tree once, each element's properties with it, and
 * prints its lines where print is set. Nothing read is released. False with
 * a line on stderr when it cannot be read. */
static BOOL readTree(HWND window, const struct Calls *uia, BOOL print) {
    HUIANODE node = NULL;
    HRESULT result = uia->nodeFromHandle(window, &node);
    if (FAILED(result) || node == NULL) {
        fprintf(stderr, "uia_client: UiaNodeFromHandle failed (0x%08lx)\n", (unsigned long)result);
        return FALSE;
    }
    struct UiaCondition always = {ConditionType_True};
    /* Only the nodes themselves: one column of requested data. */
    struct UiaCacheRequest request = {&always, TreeScope_Element, NULL, 0, NULL, 0, AutomationElementMode_Full};
    struct UiaFindParams params = {-1, FALSE, FALSE, &always};
    SAFEARRAY *found = NULL, *offsets = NULL, *structures = NULL;
    result = uia->find(node, &params, &request, &found, &offsets, &structures);
    if (FAILED(result) || found == NULL) {
        fprintf(stderr, "uia_client: UiaFind failed (0x%08lx)\n", (unsigned long)result);
        return FALSE;
    }
    VARIANT *cells = NULL;
    ULONG count = 1;
    for (UINT dimension = 0; dimension < SafeArrayGetDim(found); ++dimension)
        count *= found->rgsabound[dimension].cElements;
    SafeArrayAccessData(found, (void **)&cells);
    for (ULONG k = 0; k < count; ++k) {
        HUIANODE element = NULL;
        if (FAILED(uia->nodeFromVariant(&cells[k], &element)) || element == NULL) continue;
        VARIANT name, type, position, size;
        VariantInit(&name);
        VariantInit(&type);
        VariantInit(&position);
        VariantInit(&size);
        uia->propertyValue(element, UIA_NamePropertyId, &name);
        uia->propertyValue(element, UIA_ControlTypePropertyId, &type);
        uia->propertyValue(element, UIA_PositionInSetPropertyId, &position);
        uia->propertyValue(element, UIA_SizeOfSetPropertyId, &size);
        if (print) {
            printf("%ld %ls", type.vt == VT_I4 ? (long)type.lVal : 0L,
                   name.vt == VT_BSTR && name.bstrVal != NULL ? name.bstrVal : L"");
            if (position.vt == VT_I4 && size.vt == VT_I4)
                printf(", %ld of %ld", (long)position.lVal, (long)size.lVal);
            printf("\n");
        }
        VariantClear(&name);
        VariantClear(&type);
    }
    SafeArrayUnaccessData(found);
    return TRUE;
}

int wmain(int argc, wchar_t **argv) {
    const BOOL reading = argc > 1 && wcscmp(argv[1], L"--reading") == 0;
    if (reading) {
        --argc;
        ++argv;
    }
    const wchar_t *windowClass = argc > 1 ? argv[1] : L"noughts window";
    HWND window = FindWindowW(windowClass, NULL);
    if (window == NULL) {
        fprintf(stderr, "uia_client: no window of class %ls\n", windowClass);
        return 1;
    }
    CoInitializeEx(NULL, COINIT_MULTITHREADED);
    holdWineProvider(window);
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    if (core == NULL) {
        fprintf(stderr, "uia_client: no uiautomationcore.dll\n");
        return 1;
    }
    struct Calls uia;
    uia.nodeFromHandle = (UiaNodeFromHandleCall)(void *)need(core, "UiaNodeFromHandle");
    uia.find = (UiaFindCall)(void *)need(core, "UiaFind");
    uia.nodeFromVariant = (UiaHUiaNodeFromVariantCall)(void *)need(core, "UiaHUiaNodeFromVariant");
    uia.propertyValue = (UiaGetPropertyValueCall)(void *)need(core, "UiaGetPropertyValue");
    if (!reading) finish(readTree(window, &uia, TRUE) ? 0 : 1);
    for (unsigned long pass = 1;; ++pass) {
        if (!readTree(window, &uia, FALSE)) finish(1);
        printf("read %lu\n", pass);
        fflush(stdout);
    }
}
