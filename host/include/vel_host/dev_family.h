// The host's device families, and the traits by which they differ.
#pragma once

#include "host_api.h"

enum class DEV_FAMILY_ENUM : int {};

enum class DEV_TRAIT : int {
    METASTABILITY_OPTIMIZATION = 136,
    GUARDBAND_USES_CRPR = 183,
};

struct HOST_API DEV_FAMILY_MANAGER {
    bool test_trait_of(DEV_FAMILY_ENUM family, DEV_TRAIT trait) const;
};
