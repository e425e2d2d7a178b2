1Helper = setmetatable({}, { __index = function() while true do end end })
Events = { 1, {}, "x" }
Tutorial_1 = { part_0 = { { click_type = 99, select = { { -7 } } } }, part_1 = 5 }
