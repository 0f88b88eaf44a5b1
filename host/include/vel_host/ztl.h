// The host's container library.
#pragma once

#include "host_api.h"

#include <boost/container/small_vector.hpp>

template <class T>
using ZTL_SMALL_VECTOR = boost::container::small_vector<T, 4>;

// Bucket counts for hash tables: the first prime that is at least `count`, and one about half as large again.
HOST_API unsigned ztl_hash_lite_get_next_prime(unsigned count);
HOST_API unsigned ztl_hash_lite_50_percent_increase_size(unsigned count);
