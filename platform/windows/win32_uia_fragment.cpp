// The Win32 window's UI Automation fragments: navigation among them, their places on the screen, the focus, and the root's hit test.
#include "windows/win32_uia_element.h"
#include "windows/win32_uia.h"

namespace uia {

// A direction with nothing there, such as the parent of the root or the next sibling of the last
// child, is answered with S_OK and a null out.
HRESULT STDMETHODCALLTYPE Element::Navigate(NavigateDirection direction, IRawElementProviderFragment** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(treeMutex);
    // A client can still hold an element taken out of the tree. This comes before any use of
    // parent, which the element does not own.
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    Element* found = nullptr;
    switch (direction) {
        case NavigateDirection_Parent: found = parent; break;
        case NavigateDirection_FirstChild: found = children.empty() ? nullptr : children.front(); break;
        case NavigateDirection_LastChild: found = children.empty() ? nullptr : children.back(); break;
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling: {
            if (parent == nullptr) break;
            const std::vector<Element*>& siblings = parent->children;
            // With three siblings and this one at k = 1, next is siblings[2] and previous is
            // siblings[0]; at k = 2 next stays null.
            for (size_t k = 0; k < siblings.size(); ++k) {
                if (siblings[k] != this) continue;
                if (direction == NavigateDirection_NextSibling && k + 1 < siblings.size()) found = siblings[k + 1];
                if (direction == NavigateDirection_PreviousSibling && k > 0) found = siblings[k - 1];
            }
            break;
        }
    }
    if (found != nullptr) {
        // The caller gets a reference of its own, taken while treeMutex still guards the tree that
        // found was read from.
        found->AddRef();
        *out = static_cast<IRawElementProviderFragment*>(found);
    }
    return S_OK;
}

// Takes no lock and does not look at alive: it reads only part and runtimeId, which are const.
HRESULT STDMETHODCALLTYPE Element::GetRuntimeId(SAFEARRAY** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (part == Part::Root) return S_OK;  // the host provider's
    SAFEARRAY* ids = SafeArrayCreateVector(VT_I4, 0, 2);
    if (ids == nullptr) return E_OUTOFMEMORY;
    LONG index = 0;
    // UiaAppendRuntimeId has UI Automation put the host window's id in front, so runtimeId need
    // only tell elements of this window apart.
    int first = UiaAppendRuntimeId;
    SafeArrayPutElement(ids, &index, &first);
    index = 1;
    int own = runtimeId;
    SafeArrayPutElement(ids, &index, &own);
    *out = ids;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::get_BoundingRectangle(UiaRect* rect) {
    if (rect == nullptr) return E_POINTER;
    *rect = UiaRect{0, 0, 0, 0};
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    RECT box{};
    // Elements without a box, a text or a group with no children among them, give the empty
    // rectangle and S_OK.
    if (!clientBox(box)) return S_OK;  // the root's comes from its host
    POINT corner{box.left, box.top};
    ClientToScreen(rootWindow, &corner);
    *rect = UiaRect{static_cast<double>(corner.x), static_cast<double>(corner.y),
                    static_cast<double>(box.right - box.left), static_cast<double>(box.bottom - box.top)};
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::GetEmbeddedFragmentRoots(SAFEARRAY** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::SetFocus() {
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!alive) return UIA_E_ELEMENTNOTAVAILABLE;
    // Nothing to focus without a control behind the element, which index -1 marks.
    if (part == Part::Root || index < 0) return S_OK;
    // The keyboard's focus too, and its ring, unless the screen has just gone.
    if (!focusFromScreenReader(serial, index)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Set only after the keyboard's focus has accepted the move, so a refusal leaves the old
    // element focused.
    focused = this;
    // Only posts a message for the repaint, so holding treeMutex here does not wait for the window
    // thread.
    focusMovedForAutomation();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::get_FragmentRoot(IRawElementProviderFragmentRoot** out) {
    if (out == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(treeMutex);
    *out = root;
    if (root != nullptr) root->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::ElementProviderFromPoint(double x, double y,
                                                           IRawElementProviderFragment** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(treeMutex);
    POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
    if (rootWindow == nullptr || !ScreenToClient(rootWindow, &point)) return S_OK;
    Element* found = at(point);
    // at gives back this element when no child holds the point; out then stays null.
    if (found != nullptr && found != this) {
        found->AddRef();
        *out = static_cast<IRawElementProviderFragment*>(found);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Element::GetFocus(IRawElementProviderFragment** out) {
    if (out == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(treeMutex);
    *out = focused;
    if (focused != nullptr) focused->AddRef();
    return S_OK;
}

// Reads windowScale and children, so the caller holds treeMutex.
bool Element::clientBox(RECT& box) const {
    const int s = windowScale;
    if (part == Part::Button || part == Part::Choice || part == Part::Cell) {
        // control's right and bottom are inclusive, hence the + 1: left 10 and right 19 at scale 2
        // give 20 to 40, 20 pixels wide.
        box = RECT{control.left * s, control.top * s, (control.right + 1) * s, (control.bottom + 1) * s};
        return true;
    }
    if ((part == Part::Board || part == Part::Group) && !children.empty()) {
        // The board's cells, or a row's options: the box that holds them all.
        children.front()->clientBox(box);
        for (Element* child : children) {
            RECT one{};
            child->clientBox(one);
            // A child without a box leaves one empty, and UnionRect ignores an empty rectangle.
            UnionRect(&box, &box, &one);
        }
        return true;
    }
    return false;
}

// Goes down into the first child whose box holds the point, so earlier children win where boxes
// overlap. A point in a gap between cells gives the board itself.
Element* Element::at(POINT point) {
    for (Element* child : children) {
        RECT box{};
        if (child->clientBox(box) && PtInRect(&box, point)) return child->at(point);
    }
    return this;
}

}  // namespace uia
