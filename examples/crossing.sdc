# The constraints of crossing.xml. Times are nanoseconds.

create_clock -name a -period 1 [get_ports clk_a]
create_clock -name b -period 2 [get_ports clk_b]

# The engine gives the paths out of these two registers less slack than they have, to leave time to settle.
synchronizer_chain [get_cells {s1 s2}]

# A bound on the wire out of r1.
net_delay_constraint -max 0.6 -from [get_cells r1]
