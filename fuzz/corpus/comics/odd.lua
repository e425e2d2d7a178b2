3comics = { length = -5, object = { { "a", 1 }, 7, { } }, subtitle = { { "s", 9, 1 }, { 5 } }, sound = { { "x:y", -1, 2147483647, 1 }, "z" } }
