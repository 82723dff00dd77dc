// The one QApplication of a test program and small helpers of the UI tests.
#pragma once

#include <QApplication>
#include <filesystem>
#include <string>

namespace kelvane::testing {

// Created on first use: in the X11 tests on the test's Xvfb (DISPLAY from
// its state file, the xcb platform), elsewhere on the offscreen platform.
QApplication& TestApplication();

// A fresh empty folder under the system's temporary folder.
std::filesystem::path FreshFolder(const std::string& name);

// A small PNG of one colour at `file`, folders made as needed.
void WritePicture(const std::filesystem::path& file, unsigned rgb);

}  // namespace kelvane::testing
