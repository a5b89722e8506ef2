// The window's accessible tree (atspi_tree.cpp), built and kept up to date from the description's copies (access/screen_description.h).
//
// Everything here runs on the accessibility thread (atspi.cpp), after
// registerTypes (atspi_objects.h).
#pragma once

#include <string>

#include "access/screen_description.h"
#include "linux/atspi_libraries.h"
#include "platform.h"

namespace atspi {

// The application and its frame (the window, with the keyboard focus or not),
// empty; treeRoot is the application from then until dropTree.
void makeTree(const std::string& applicationName, const std::string& frameName, bool windowHasFocus);
AtkObject* treeRoot();

// The frame's children for description: rebuilt for a new screen (a new
// serial), the old ones made defunct, else updated in place, with their
// events; the focus then goes where description says.
void showDescription(DescriptionCopy description);

// The keyboard moved the focus to control index of the screen serial;
// nothing when the tree shows another screen.
void focusControl(unsigned serial, int index);

// The window gained (on) or lost the keyboard focus.
void windowFocus(bool on);

// text said once: the notification made showing anew, and the frame's
// "announcement" signal where ATK has it.
void announce(const std::string& text);

// The focus moves to object (a control), and is said when the window has it.
void focusNode(AtkObject* object);

// The tree let go, from the application down.
void dropTree();

}  // namespace atspi
