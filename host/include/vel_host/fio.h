// The host's file paths.
#pragma once

#include "host_api.h"

#include <filesystem>

// The full form of a path. Double quotes around the file's name are dropped.
HOST_API std::filesystem::path fio_get_unc_full_path(const char* path);
