/*
 * Tests helpers that the engine builds on: grain size, internal-error checks, the atomic bit set,
 * dump streams and nested parallel loops. The tests share no state, and only the dump-stream test
 * writes files, into its own scratch folder.
 */
#include "support/test_support.h"

#include "timing_analysis/subdomain_metadata.h"
#include "vel_bitset_sys.h"
#include "vel_host/gen_machine.h"
#include "vel_parallel_sys.h"
#include "vel_utils.h"

#include <boost/assert.hpp>

TEST(Utils, TheGrainGivesEachCoreOnePieceButNoTinyOnes)
{
    int cores = 0;
    ASSERT_TRUE(GEN_MACHINE_INFO::get_core_cpu_count(cores));
    EXPECT_EQ(compute_grain_size(0), 1024);
    // The extra 1 shows that the division rounds up: with 4 cores, 20001 / 4 = 5000.25 becomes
    // 5001.
    EXPECT_EQ(compute_grain_size(std::size_t{5000} * cores + 1), 5001);
}

TEST(Utils, AFailedBoostCheckIsAnInternalError)
{
    EXPECT_INTERNAL_ERROR(BOOST_ASSERT(compute_grain_size(0) == 0), "compute_grain_size(0) == 0");
}

TEST(Utils, ACheckInAHeaderNamesItByItsPathInTheProject)
{
    EXPECT_THAT([] { VEL_SUBDOMAIN_METADATA().validate(); },
                testing::Throws<MSG_INTERNAL_ERROR_EXCEPTION>(testing::Field(
                    &MSG_INTERNAL_ERROR_EXCEPTION::m_file, "krs/vel/timing_analysis/subdomain_metadata.h")));
}

TEST(Utils, ABitSetKeepsItsBitsWhenMovedEvenOntoItself)
{
    VEL_ATOMIC_BITSET source(VEL_NODE_ID(9));
    source.set(VEL_NODE_ID(8));
    VEL_ATOMIC_BITSET<VEL_NODE_ID> bits;
    // The second round moves `bits` onto itself, which must not empty it.
    for (auto* from : {&source, &bits}) {
        bits = std::move(*from);
        EXPECT_EQ(bits.size(), VEL_NODE_ID(9));
        EXPECT_TRUE(bits.test(VEL_NODE_ID(8)));
    }
}

TEST(Utils, ADumpStreamKeepsItsFirstFileAndFailsQuietly)
{
    const SCRATCH_FOLDER folder;
    {
        // The inner scope closes the file, so the row has left the buffer before it is read back.
        kovrel_ofstream file("first");
        // A second open must neither create "second" nor stop the next row from reaching "first".
        file.open("second");
        vel_write_row(file, 1, VEL_NODE_ID(), "x");
    }
    EXPECT_TRUE(kovrel_ofstream("missing/third").fail());
    EXPECT_THAT(folder.file_names(), testing::ElementsAre("first"));
    EXPECT_EQ(folder.read("first"), "1\t--\tx\n");
}

TEST(Utils, NestedLoopsFinishEvenInACancelledTask)
{
    std::vector<unsigned> numbers(100000);
    tbb::task_group group;
    group.run_and_wait([&] {
        // Cancelled before the loops start: loops bound to this task's context would be cancelled
        // with it and leave elements unwritten.
        group.cancel();
        const auto count = VEL_POSITION::narrow(numbers.size());
        // Fills in descending order, 100000 down to 1, so after the sort element i must hold i +
        // 1.
        vel_parallel_for(count, [&](VEL_POSITION i) { numbers[i.value()] = (count - i).value(); });
        vel_parallel_sort(numbers);
        const auto is_in_place = [&](VEL_POSITION i) { return numbers[i.value()] == i.value() + 1 ? 1 : 0; };
        EXPECT_EQ(vel_parallel_reduce(count, 0, is_in_place, std::plus<>()), 100000);
    });
}
