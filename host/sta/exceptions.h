// Which exception, if any, decides a path.
//
// Start points are sorted into classes that every exception treats alike. With the launching clock and the class
// fixed, the end point alone picks the exception, so no path has to be followed by itself.
#pragma once

#include "sta/constraints.h"

#include <map>
#include <unordered_map>
#include <vector>

class STA_EXCEPTION_MATCHER {
public:
    STA_EXCEPTION_MATCHER(const STA_CONSTRAINTS& constraints, STA_ANALYSIS analysis);

    int get_start_class(const TDB_NODE& start) const;

    // Chooses the paths that `match` is asked about.
    void select_starts(int clock_id, int start_class);

    // Null if no exception covers the paths from there to this end point under that capturing clock.
    const STA_EXCEPTION* match(const TDB_NODE& end, int clock_id) const;

private:
    // The strongest of some exceptions for each end point that they name.
    class END_RULES {
    public:
        void add(const STA_EXCEPTION* exception);
        const STA_EXCEPTION* match(const TDB_NODE& end, int clock_id) const;

    private:
        const STA_EXCEPTION* m_for_all = nullptr;
        std::unordered_map<int, const STA_EXCEPTION*> m_for_clock;
        std::unordered_map<int, const STA_EXCEPTION*> m_for_node;
    };

    // Those start points of the parent class that one more exception names.
    struct START_CLASS {
        int m_parent;
        const STA_EXCEPTION* m_exception;

        // Whether more than one class that start points have holds the exception; and for such a class, the rules of
        // the shared exceptions that it holds.
        bool m_is_shared = false;
        const END_RULES* m_shared_rules = nullptr;
    };

    // The delays so far that take in start points by their clock or wholesale, numbered from 1 in file order, and the
    // latest of them that ends at each end point.
    class WIDE_DELAYS {
    public:
        void add(const STA_POINTS& to);

        // The number of the latest whose end points may meet these, or 0.
        int get_last_meeting(const STA_POINTS& to) const;

    private:
        int m_count = 0;
        int m_last_to_everything = 0;
        int m_last_to_any_clock = 0;
        int m_last_to_any_node = 0;
        std::unordered_map<int, int> m_last_to_clock;
        std::unordered_map<int, int> m_last_to_node;
    };

    static constexpr int UNNAMED_CLASS = 0;

    void classify_starts(const std::vector<const STA_EXCEPTION*>& exceptions);
    void share_end_rules();

    std::vector<START_CLASS> m_classes{{UNNAMED_CLASS, nullptr}};
    std::unordered_map<int, int> m_class_of_node;
    std::unordered_map<int, std::vector<const STA_EXCEPTION*>> m_exceptions_of_clock;
    std::map<std::vector<const STA_EXCEPTION*>, END_RULES> m_rules_of_shared;

    int m_selected_clock_id = STA_NO_CLOCK;
    END_RULES m_from_anywhere;
    END_RULES m_from_clock;
    END_RULES m_from_class;
    const END_RULES* m_from_shared = nullptr;
};
