MapScreen = setmetatable({}, { __index = function(t, k)
  return string.find(string.rep("a", 5000), "(.-)(.-)(.-)b")
end })
