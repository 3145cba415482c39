#pragma once

// What the fuzz targets share: a scratch folder of the process for readers that take a file,
// and small helpers to look at the input as text or split it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz
{
/** A folder of its own for this process, made on first use and emptied at exit. */
const std::filesystem::path& ScratchFolder();

/** Writes the bytes to a file of that name in the scratch folder and returns its path. */
std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, std::size_t size);

/** Removes everything in the scratch folder, keeping the folder. */
void ClearScratchFolder();

/** The input as a string, cut at its first zero byte (as a C string reader would see it). */
std::string AsCString(const uint8_t* data, std::size_t size);
} // namespace fuzz
