# The constraints of sampler.xml. Times are nanoseconds.

create_clock -name core -period 2 [get_ports core_clk]
create_clock -name bus -period 5 [get_ports bus_clk]

set_input_delay -clock core -max 0.6 [get_ports {sample reset}]
set_input_delay -clock core -min 0.3 [get_ports {sample reset}]
set_output_delay -clock bus 1.5 [all_outputs]

# The flag may arrive at any time. The synchroniser's slack is time to settle, so the engine reports less of it.
set_false_path -from [get_cells ready] -to [get_clocks bus]
synchronizer_chain [get_cells {ready_meta ready_sync}]

# The two bits need only cross soon, and close together.
set_max_delay 1.5 -from [get_cells total*] -to [get_cells held*]
set_min_delay 0 -from [get_cells total*] -to [get_cells held*]
max_skew_constraint 0.4 -from [get_cells total*] -to [get_cells held*]

# Bounds on single wires, and a pair of wires to be kept alike.
net_delay_constraint -max 0.8 -from [get_cells ready]
net_delay_constraint -min 0.1 -from [get_cells ready_meta] -to [get_cells ready_sync]
net_skew_constraint -from [get_cells held*] -to [get_ports data*]
