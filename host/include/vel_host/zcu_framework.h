// The frame of one of the compiler's programs, which owns its facade. Only the unit-test environment makes one.
#pragma once

#include "host_api.h"
#include "zcu_facade.h"

#include <memory>
#include <string>

enum class FSTR_EXECUTABLE_ENUM : int { UNIT_TEST = 39 };

class HOST_API ZEXE_FRAMEWORK {
public:
    virtual ~ZEXE_FRAMEWORK() = default;

    virtual bool process_file_argument(const char* /*path*/) { return false; }
    virtual bool check_arguments() = 0;
    virtual bool execute() = 0;
    virtual bool is_tcl_mode() const { return false; }

    void set_project(const char* name) { m_project = name; }

private:
    std::string m_project;
};

class HOST_API ZCU_FRAMEWORK : public ZEXE_FRAMEWORK {
public:
    ~ZCU_FRAMEWORK() override;

    // Replaces the compiler's facade with a new one, and returns whether it could.
    virtual bool create_facade();

    virtual bool needs_license() const = 0;
    virtual void print_banner() = 0;
    virtual bool needs_project_on_disk() const = 0;
    virtual bool needs_device() const = 0;
    virtual bool writes_reports() const = 0;
    virtual void write_reports() = 0;
    virtual bool open_project() = 0;
    virtual bool close_project() = 0;

    virtual void parallel_begin() {}

    // Null until one is created.
    ZCU_FACADE* get_facade() const { return m_facade.get(); }

protected:
    ZCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM executable, bool is_interactive);

private:
    std::unique_ptr<ZCU_FACADE> m_facade;
};

// Tells the timing analyser that a compile begins.
HOST_API void sta_set_cmp_facade(ZCU_FACADE* facade);
