// The compiler's facade, through which the engine reads the options of the compile.
#pragma once

#include "host_api.h"

#include <optional>

class HDB_CAP_INST; // The host defines it.
class HDB_NAMESPACE;

class HOST_API ZCU_FACADE {
public:
    virtual ~ZCU_FACADE() = default;

    // The capability instance, which holds the options. Never null, even in a host without options: every call checks
    // it, though the engine only hands it back to get_single_option.
    virtual HDB_CAP_INST* get_cap_inst() = 0;
    virtual void set_namespace(HDB_NAMESPACE* name_space, int partition) = 0;
};

class HOST_API ZCU_FACADE_UTIL {
public:
    static ZCU_FACADE_UTIL* get_instance();
    virtual ZCU_FACADE* get_facade() = 0;

protected:
    ~ZCU_FACADE_UTIL() = default;
};

// The options that the engine reads. One that the host leaves unset is on, and so is any value but those below.
enum class HDB_OPTION_ID : int {
    OPTIMIZE_HOLD_TIMING = 819,        // Off skips hold runs. IO paths keeps only their subdomains of IO paths.
    OPTIMIZE_FOR_METASTABILITY = 1096, // Off leaves setup slacks out of synchronisers as reported. On, the device
                                       // family's trait decides.
};

inline constexpr int HDB_VALUE_OFF = 3;
inline constexpr int HDB_VALUE_IO_PATHS = 203;

// An option's value once defaults and assignments are resolved, or none if it is unset. The parameters name the type
// of the value.
template <int TYPE, int SUBTYPE>
class HOST_API HDB_DERIVED_OPTION {
public:
    static std::optional<HDB_DERIVED_OPTION> get_single_option(const HDB_CAP_INST* cap_inst, HDB_OPTION_ID id,
                                                               bool with_default);
    int get_value() const { return m_value; }

private:
    explicit HDB_DERIVED_OPTION(int value) : m_value(value) {}

    int m_value;
};

using HDB_ENUM_OPTION = HDB_DERIVED_OPTION<6, 0>;
