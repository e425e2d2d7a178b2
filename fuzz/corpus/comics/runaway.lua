1local x = string.find(string.rep("a", 5000), "(.-)(.-)(.-)b")
comics = setmetatable({}, { __index = function() while true do end end })
