2Main = { speed = -1, health = 1e300, image_pattern = "%s%s%s%d%n", shield = { -3 } }
local x = string.rep("ab", 2147483647)
