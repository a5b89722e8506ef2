// The ATK objects of the window's accessibility (atspi_objects.cpp): their parts, their records, making one.
//
// Everything here runs on the accessibility thread (atspi.cpp), except that
// windowPlace's left and top may be written from any thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "linux/atspi_libraries.h"
#include "platform.h"

namespace atspi {

enum class Part { Application, Frame, Button, Choice, Group, Board, Cell, Status, Notification };

// Each object's own record, owned by its object.
struct Node {
    Part part = Part::Application;
    std::vector<AtkObject*> children;  // owned
    DescribedControl control;          // buttons, choices, cells: where and what
    bool showing = true;
    bool focused = false;
    bool defunct = false;  // its screen has gone: it answers nothing and does nothing
    unsigned serial = 0;   // buttons, choices, cells: the screen they belong to
    int index = -1;        // and their index in its description
};

Node& nodeOf(gpointer object);

// ATK_OBJECT's cast, without its check, which would call into ATK itself.
inline AtkObject* asAtkObject(gpointer object) { return static_cast<AtkObject*>(object); }

// Where the window is, for the objects' extents. Written by atspi.cpp:
// scale, width and height (in game pixels) before the accessibility thread
// starts; left and top (the client area on the screen) then, and whenever the
// window moves, from the window thread.
struct WindowPlace {
    std::atomic<int> left{0}, top{0};
    int scale = 1, width = 0, height = 0;
};
extern WindowPlace windowPlace;

// Registers the objects' GObject types; once, before the first makeNode.
void registerTypes();

// A new object of part with its role and name, the last child of parent
// (which then owns it) when there is one; else the caller owns it.
AtkObject* makeNode(Part part, const std::string& name, AtkObject* parent);

}  // namespace atspi
