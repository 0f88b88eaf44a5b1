// Marks what the host's library exports.
#pragma once

#define HOST_API __attribute__((visibility("default")))
