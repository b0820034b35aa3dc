// PNG files of screens and pictures (libpng): written for screenshots, golden images and the
// converter, read back to compare.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Pixels are screen colours 0..15, shown through the current attribute mapping and DAC.
bool WriteIndexedPng(const std::string& hostPath, const uint8_t* pixels, int width, int height);
// The same PNG file's bytes, for a save that puts them in place whole.
bool EncodeIndexedPng(const uint8_t* pixels, int width, int height, std::string& bytes);
// The whole 640x350 framebuffer as the DAC shows it (no mouse pointer).
bool WriteScreenPng(const std::string& hostPath);
// Pixels as 0xRRGGBB, row by row.
bool ReadPngRgb(const std::string& hostPath, std::vector<uint32_t>& rgb, int& width, int& height);

}  // namespace pc
