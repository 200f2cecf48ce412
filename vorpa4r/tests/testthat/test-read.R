test_that("GetData reads every identifier kind and storage as a data frame", {
  open_model()
  expected <- list(
    # Two positions over one set: the names are made unique by as.data.frame.
    Distance = data.frame(Cities = c("Amsterdam", "Berlin", "Paris"),
                          Cities.1 = c("Berlin", "Amsterdam", "Zürich"),
                          Distance = c(650.5, 650.5, 601.25)),
    # An index over a subset, and an integer set (its values, not its element numbers).
    Stock = data.frame(Hubs = c("Paris", "Zürich", "Zürich"), Years = c(2022L, 2020L, 2025L),
                       Stock = c(7L, -3L, 12L)),
    Open = data.frame(Cities = "Berlin", Open = 1L),
    Motto = data.frame(Cities = c("Paris", "Zürich"), Motto = c("Fluctuat nec mergitur", "Grüezi")),
    # Element-valued: the value column bears the range set's name.
    Nearest = data.frame(Cities = c("Amsterdam", "Paris"), Cities.1 = c("Berlin", "Zürich")),
    Gateway = data.frame(Ports = "Paris", Hubs = "Zürich"),
    Founded = data.frame(Hubs = "Paris", Years = 2025L),
    Flow = data.frame(Cities = "Berlin", Flow = 2.5),
    Route = data.frame(Cities = "Amsterdam", Hubs = "Paris"),
    # A prefixed name: the prefix is not part of the column name.
    `lib::Rate` = data.frame(Cities = "Paris", Rate = 0.25),
    Rate = data.frame(Hubs = "Zürich", Rate = 0.5),
    # Nothing stored: the named columns, no rows.
    Spare = data.frame(Cities = character(), Years = integer(), Spare = numeric()),
    # Over an empty set.
    Nothing = data.frame(Empty = character(), Nothing = numeric()))
  for (name in names(expected)) {
    expect_identical(GetData(name), expected[[name]], label = name)
  }
  CloseProject()
})

test_that("GetData reads scalars as vectors of length 1", {
  open_model()
  expect_identical(GetData("Budget"), 3.5)
  expect_identical(GetData("Count"), 7L)
  expect_identical(GetData("Slogan"), "Vorpa für alle")
  expect_identical(GetData("Unset"), 0)
  expect_identical(GetData("Capital"), "Paris")
  CloseProject()
})

test_that("identifiers that cannot be read fail with the engine's or the package's text", {
  open_model()
  cases <- list(
    c("Cities", "unsported identifier type for 'Cities'"),
    c("Arcs", "unsported identifier type for 'Arcs'"),
    c("Weight", "unsported identifier type for 'Weight'"),
    c("nope", "^vorpaerror [0-9]+: .*nope"))
  for (case in cases) expect_error(GetData(case[1]), case[2], label = case[1])
  CloseProject()
})

test_that("labels read in any order and from sets of any size come back as written", {
  # Element values of a set larger than the rows that make their strings as they come, in
  # random order, in the set's order and in reverse, and a scalar element.
  n <- 20000
  labels <- sprintf("l%05d", seq_len(n))
  open_model(write_project(c(
    label_set("L", labels),
    '{ "name": "Pick", "kind": "parameter", "index": ["L"], "values": "element", "range": "L" }',
    '{ "name": "One", "kind": "parameter", "values": "element", "range": "L" }')))
  set.seed(7)
  orders <- list(random = sample(n), sorted = seq_len(n), reversed = rev(seq_len(n)),
                 repeats = sample(c(n, 1, 5000), n, TRUE), few = sample(n, 300))
  for (case in names(orders)) {
    rows <- seq_along(orders[[case]])
    written <- data.frame(L = labels[rows], L.1 = labels[orders[[case]]])
    SetData(written, "Pick", 0)
    expect_identical(GetData("Pick"), written, label = case)
  }
  SetData(labels[12345], "One", 0)
  expect_identical(GetData("One"), labels[12345])
  CloseProject()
})

test_that("a few rows over a set of 10^5 labels come back as written", {
  # Most labels' ids lie beyond what the rows read let a table by id cover: an index column
  # whose labels come once each or repeated, and element values in random order, repeated,
  # more of them than are made as they come.
  n <- 100000
  labels <- sprintf("w%06d", seq_len(n))
  open_model(write_project(c(
    label_set("W", labels), label_set("S", c("s1", "s2", "s3")),
    '{ "name": "Pick", "kind": "parameter", "index": ["W"], "values": "element", "range": "W" }',
    '{ "name": "Pair", "kind": "parameter", "index": ["W", "S"], "values": "element", "range": "W" }')))
  set.seed(11)
  for (rows in c(300, 6000)) {
    at <- sort(sample(n, rows))
    written <- data.frame(W = labels[at], W.1 = labels[sample(n, rows, TRUE)])
    SetData(written, "Pick", 0)
    expect_identical(GetData("Pick"), written, label = paste(rows, "rows"))
    pairs <- data.frame(W = rep(labels[at], each = 3), S = rep(c("s1", "s2", "s3"), rows),
                        W.1 = labels[sample(n, 3 * rows, TRUE)])
    SetData(pairs, "Pair", 0)
    expect_identical(GetData("Pair"), pairs, label = paste(3 * rows, "pairs"))
  }
  CloseProject()
})

test_that("a library's own set named Integers holds labels, not integers", {
  # Only the predeclared Integers numbers its elements by value: a set lib::Integers, and a
  # subset of it, read their labels as texts and take them back.
  open_model(write_project(c(
    '{ "name": "lib::Integers", "kind": "set", "elements": ["a", "b", "7"] }',
    '{ "name": "Few", "kind": "set", "subsetOf": "lib::Integers", "elements": ["b", "7"] }',
    '{ "name": "P", "kind": "parameter", "index": ["lib::Integers", "Few"], "data": [["a", "7", 1.5], ["7", "b", 2]] }',
    '{ "name": "Q", "kind": "parameter", "values": "element", "range": "Few", "index": ["lib::Integers"], "data": [["b", "7"]] }')))
  expected <- list(P = data.frame(Integers = c("a", "7"), Few = c("7", "b"), P = c(1.5, 2)),
                   Q = data.frame(Integers = "b", Few = "7"))
  for (name in names(expected)) {
    expect_identical(GetData(name), expected[[name]], label = name)
    SetData(GetData(name), name, 0)
    expect_identical(GetData(name), expected[[name]], label = name)
  }
  CloseProject()
})
