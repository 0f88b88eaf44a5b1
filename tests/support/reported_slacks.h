// Asking the installed analyser what the engine would ask, for the tests of the stand-in host.
#pragma once

#include "vel_host/sta_slack_calculator.h"

#include <functional>
#include <string>
#include <vector>

// `types` is STA_SETUP or STA_HOLD.
std::vector<STA_SLACK_CALCULATOR_HELPER> reports_on(int edge_id, std::uint32_t types);

// One text for each report: "SRC>DST @RELATIONSHIP attributes: SLACK", or "skew ID: SLACK". Sorted.
std::vector<std::string> slacks_on(int edge_id, std::uint32_t types);

// The text of the MSG_INPUT_ERROR that `work` ends in, or "no input error".
std::string input_error_of(const std::function<void()>& work);

// One register that feeds itself through an inverter, over the edges 1 and 2, and drives the output "led" over edge 3.
inline constexpr const char* TOGGLE_XML = R"(<tdb_netlist name="toggle">
  <node id="0" name="clk" type="input"/>
  <node id="1" name="state" type="register" setup="50" hold="10" clock_to_out="100"/>
  <node id="2" name="invert" type="logic"/>
  <node id="3" name="led" type="output"/>
  <edge id="0" from="0" to="1" min="100" max="120" kind="clock"/>
  <edge id="1" from="1" to="2" min="200" max="260"/>
  <edge id="2" from="2" to="1" min="300" max="340"/>
  <edge id="3" from="1" to="3" min="400" max="450"/>
</tdb_netlist>
)";
