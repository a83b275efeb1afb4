// Screenshots as PNG files: one window's surface, or the screen as composed in z-order.
#pragma once

#include "platform/Surface.h"
#include "platform/Window.h"

#include <string>

namespace platform {

// Each answers false with one line in `error` when the file cannot be written (or the window
// does not exist).
bool saveSurfacePng(const Surface& surface, const std::string& path, std::string& error);
bool saveWindowPng(WindowHandle window, const std::string& path, std::string& error);
bool saveScreenPng(const std::string& path, std::string& error);

} // namespace platform
