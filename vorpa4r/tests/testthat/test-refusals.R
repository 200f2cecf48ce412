# Input that would store something other than what the caller meant is refused, saying where;
# a refusal changes neither the identifier nor its sets.

with_column <- function(df, name, value) {
  df[[name]] <- value
  df
}

# A list with the class of a data frame whose columns are not equally long, as careless code
# can build one without data.frame()'s checks.
unequal_frame <- function(...) {
  columns <- list(...)
  structure(columns, class = "data.frame", row.names = .set_row_names(length(columns[[1]])))
}

test_that("columns are matched by name when the names are those GetData gives", {
  open_model()
  distance <- GetData("Distance")
  motto <- GetData("Motto")
  SetData(motto[, c("Motto", "Cities")], "Motto", 0)
  expect_identical(GetData("Motto"), motto)
  SetData(distance[, c("Distance", "Cities.1", "Cities")], "Distance", 0)
  expect_identical(GetData("Distance"), distance)
  # Mode 1 with columns swapped: the values do not become labels.
  SetData(data.frame(Motto = "Hej", Cities = "Oslo"), "Motto", 1)
  expect_identical(GetData("Motto"), data.frame(Cities = "Oslo", Motto = "Hej"))
  expect_labels_absent(cities = "Hej")
  # Any other names: by position, as before.
  SetData(data.frame(Cities.2 = "Paris", Cities = "Berlin", Distance = 5), "Distance", 0)
  expect_identical(GetData("Distance"), data.frame(Cities = "Paris", Cities.1 = "Berlin", Distance = 5))
  CloseProject()
})

test_that("a frame with GetData's names in another order lands on the right tuples and sets", {
  project <- write_project(c(
    label_set("Nodes", c("a", "b", "c")),
    label_set("Kinds", c("x", "y")),
    '{ "name": "Years", "kind": "set", "subsetOf": "Integers", "elements": [2020, 2021] }',
    '{ "name": "Rank", "kind": "parameter", "index": ["Nodes", "Kinds"] }',
    '{ "name": "Arc", "kind": "parameter", "index": ["Nodes", "Nodes"] }',
    '{ "name": "Cost", "kind": "parameter", "index": ["Nodes", "Nodes", "Kinds"], "data": [["a", "b", "x", 1]] }',
    '{ "name": "Next", "kind": "parameter", "values": "element", "range": "Kinds", "index": ["Nodes"] }',
    '{ "name": "Link", "kind": "parameter", "values": "element", "range": "Nodes", "index": ["Nodes"] }',
    '{ "name": "Start", "kind": "parameter", "values": "element", "range": "Years", "index": ["Nodes"] }',
    '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["Nodes"] }'))
  frame <- function(...) data.frame(..., check.names = FALSE)
  named <- function(df, names) setNames(df, names)
  # Whether a set holds a label: a mode-0 write of it into an identifier over the set.
  holds <- function(set, label) {
    probe <- c(Nodes = "Note", Kinds = "Next")[[set]]
    data <- if (set == "Nodes") frame(Nodes = label, Note = "?") else frame(Nodes = "a", Kinds = label)
    before <- GetData(probe)
    held <- tryCatch({ UpdateData(data, probe, 0); TRUE }, error = function(e) FALSE)
    SetData(before, probe, 0)
    held
  }
  # identifier, write, mode, data as given, what GetData gives then, labels then in / not in sets
  cases <- list(
    "2-D, index columns swapped" =
      list("Rank", SetData, 0, frame(Kinds = c("x", "y"), Nodes = c("b", "c"), Rank = 1:2),
           frame(Nodes = c("b", "c"), Kinds = c("x", "y"), Rank = c(1, 2))),
    "2-D over one set, Nodes.1 before Nodes" =
      list("Arc", SetData, 0, frame(Nodes.1 = c("b", "c"), Nodes = "a", Arc = 5:6),
           frame(Nodes = "a", Nodes.1 = c("b", "c"), Arc = c(5, 6))),
    "3-D, columns rotated" =
      list("Cost", SetData, 0, frame(Nodes.1 = "a", Kinds = "y", Cost = 7, Nodes = "c"),
           frame(Nodes = "c", Nodes.1 = "a", Kinds = "y", Cost = 7)),
    "value first, named as its range set" =
      list("Next", SetData, 0, frame(Kinds = c("y", "x"), Nodes = c("b", "c")),
           frame(Nodes = c("b", "c"), Kinds = c("y", "x"))),
    "value over the index's own set, Nodes.1 first" =
      list("Link", SetData, 0, frame(Nodes.1 = "c", Nodes = "a"), frame(Nodes = "a", Nodes.1 = "c")),
    "value of a set of integers first" =
      list("Start", SetData, 0, frame(Years = 2021L, Nodes = "b"), frame(Nodes = "b", Years = 2021L)),
    "text value first" =
      list("Note", SetData, 0, frame(Note = "c", Nodes = "a"), frame(Nodes = "a", Note = "c")),
    "mode 1 adds each label to its own set" =
      list("Rank", SetData, 1, frame(Kinds = "z", Rank = 3, Nodes = "d"),
           frame(Nodes = "d", Kinds = "z", Rank = 3), list(Nodes = "d", Kinds = "z"),
           list(Nodes = "z", Kinds = "d")),
    "mode 1, a new index label and its value swapped over one set" =
      list("Link", SetData, 1, frame(Nodes.1 = "a", Nodes = "e"), frame(Nodes = "e", Nodes.1 = "a"),
           list(Nodes = "e")),
    "UpdateData, 3-D rotated, keeps the other tuples" =
      list("Cost", UpdateData, 0, frame(Kinds = "x", Cost = 2, Nodes = "b", Nodes.1 = "a"),
           frame(Nodes = c("a", "b"), Nodes.1 = c("b", "a"), Kinds = "x", Cost = c(1, 2))),
    "UpdateData in mode 1, index columns swapped" =
      list("Rank", UpdateData, 1, frame(Rank = 4, Kinds = "w", Nodes = "f"),
           frame(Nodes = "f", Kinds = "w", Rank = 4), list(Nodes = "f", Kinds = "w"),
           list(Nodes = "w", Kinds = "f")),
    # Any other names: by position.
    "a name twice" =
      list("Arc", SetData, 0, frame(Nodes = "a", Nodes = "b", Arc = 1),
           frame(Nodes = "a", Nodes.1 = "b", Arc = 1)),
    "a name missing" =
      list("Arc", SetData, 0, named(frame(a = "b", b = "a", c = 1), c("Nodes.1", NA, "Arc")),
           frame(Nodes = "b", Nodes.1 = "a", Arc = 1)),
    "a name not GetData's" =
      list("Arc", SetData, 0, frame(Nodes.1 = "b", Nodes.2 = "a", Arc = 1),
           frame(Nodes = "b", Nodes.1 = "a", Arc = 1)),
    "no names" =
      list("Arc", SetData, 0, list("c", "a", 1), frame(Nodes = "c", Nodes.1 = "a", Arc = 1)))
  roads <- engine_roads()
  for (road in names(roads)) {
    for (case in names(cases)) {
      given <- cases[[case]]
      added <- if (length(given) >= 6) given[[6]] else list()
      absent <- if (length(given) >= 7) given[[7]] else list()
      label <- paste(road, case)
      open_model(project, engine = roads[[road]])
      expect_error(given[[2]](given[[4]], given[[1]], given[[3]]), NA, label = label)
      expect_identical(sorted(GetData(given[[1]])), sorted(given[[5]]), label = label)
      for (set in names(added)) expect_true(holds(set, added[[set]]), label = label)
      for (set in names(absent)) expect_false(holds(set, absent[[set]]), label = label)
      CloseProject()
    }
  }
})

test_that("factors are read by their level texts, and refused where numbers are stored", {
  open_model()
  SetData(data.frame(Hubs = "Paris", Years = factor("2025"), Stock = 4L), "Stock", 0)
  expect_identical(GetData("Stock"), data.frame(Hubs = "Paris", Years = 2025L, Stock = 4L))
  SetData(data.frame(Hubs = factor("Zürich"), Years = factor(2020), Stock = 1L), "Stock", 0)
  expect_identical(GetData("Stock"), data.frame(Hubs = "Zürich", Years = 2020L, Stock = 1L))
  # An element of a set of integers, given as a factor.
  SetData(data.frame(Hubs = "Paris", Years = factor("2022")), "Founded", 0)
  expect_identical(GetData("Founded"), data.frame(Hubs = "Paris", Years = 2022L))
  CloseProject()
})

# An integer64 as bit64 keeps it, without bit64: each value's 64 bits, given as the low and
# the high 32-bit word, in a double (this machine's byte order).
integer64_of <- function(low, high) {
  words <- as.vector(rbind(as.integer(low), as.integer(high)))
  structure(readBin(writeBin(words, raw()), "double", n = length(low)), class = "integer64")
}

test_that("an integer64 column gives the integers it holds as labels and texts", {
  values <- integer64_of(c(2020L, -5L, 0L), c(0L, -1L, 256L))  # 2020, -5, 2^40
  texts <- c("2020", "-5", "1099511627776")
  for (road in engine_roads()) {
    open_model(engine = road)
    SetData(with_column(data.frame(Cities = c("Paris", "Berlin", "Zürich")), "Motto", values),
            "Motto", 0)
    expect_identical(GetData("Motto")$Motto, texts[c(2, 1, 3)])
    SetData(with_column(data.frame(Open = c(1, 1, 1)), "Cities", values)[, c("Cities", "Open")],
            "Open", 1)
    expect_setequal(GetData("Open")$Cities, texts)
    SetData(with_column(data.frame(Cities = "Paris"), "Nearest", integer64_of(0L, 256L)),
            "Nearest", 1)
    expect_identical(GetData("Nearest")$Cities.1, texts[3])
    # The class's missing value is the smallest 64-bit integer.
    expect_error(SetData(with_column(data.frame(Cities = "Paris"), "Motto", integer64_of(0L, NA)),
                         "Motto", 0),
                 "Missing value (NA) in column 2 ('Motto') at row 1", fixed = TRUE)
    CloseProject()
  }
})

test_that("an integer64 column gives its integers as labels of a set of integers", {
  stock <- function(hubs, years, v) with_column(data.frame(Hubs = hubs, Years = 0L, v = v), "Years", years)
  for (road in engine_roads()) {
    open_model(engine = road)
    # a domain position, in both modes: mode 1 adds -5 (the 64 bits of -5 are -5 and -1)
    SetData(stock(c("Paris", "Zürich", "Paris"), integer64_of(c(2025L, 2020L, 2022L), 0L), 1:3),
            "Stock", 0)
    UpdateData(stock("Paris", integer64_of(-5L, -1L), 9L), "Stock", 1)
    expect_identical(sorted(GetData("Stock")),
                     data.frame(Hubs = c("Paris", "Paris", "Paris", "Zürich"),
                                Years = c(-5L, 2022L, 2025L, 2020L), Stock = c(9L, 3L, 1L, 2L)))
    # an element of a set of integers as the value
    SetData(with_column(data.frame(Hubs = c("Paris", "Zürich")), "Years",
                        integer64_of(c(2020L, 2022L), 0L)), "Founded", 0)
    expect_identical(GetData("Founded"), data.frame(Hubs = c("Paris", "Zürich"),
                                                    Years = c(2020L, 2022L)))
    # refused at their row, nothing changed: the class's missing value, and integers beyond R's
    refusals <- list(
      list(c(0L, NA), "Missing value (NA) in column 2 ('Years') at row 2"),
      list(c(0L, 1L), "Value 4294967296 in column 2 ('Years') at row 2 is outside the integer range"),
      list(c(0L, -1L), "Value -4294967296 in column 2 ('Years') at row 2 is outside the integer range"))
    for (case in refusals) {
      before <- GetData("Stock")
      frame <- stock(c("Paris", "Zürich"), integer64_of(c(2020L, 0L), case[[1]]), 4L)
      expect_error(SetData(frame, "Stock", 1), case[[2]], fixed = TRUE)
      expect_error(UpdateData(frame, "Stock", 1), case[[2]], fixed = TRUE)
      expect_identical(GetData("Stock"), before)
    }
    CloseProject()
  }
})

test_that("doubles given as labels are their whole numbers' digits, not R's 1e+05", {
  # number given, label it stands for (R's as.character where the number is no short whole one)
  cases <- list(list(1e5, "100000"), list(123456, "123456"), list(-2, "-2"), list(0, "0"),
                list(-0, "0"), list(1e14 + 1, "100000000000001"), list(2.5, "2.5"),
                list(1e15, "1e+15"), list(1e20, "1e+20"), list(NaN, "NaN"))
  numbers <- vapply(cases, `[[`, 0, 1)
  labels <- vapply(cases, `[[`, "", 2)
  n <- length(cases)
  for (road in engine_roads()) {
    open_model(engine = road)
    # Mode 1 adds the digits, not R's texts of the numbers.
    SetData(data.frame(Cities = numbers, Flow = seq_len(n)), "Flow", 1)
    flow <- GetData("Flow")
    # 0 and -0 are one label; the later row wins.
    expect_identical(flow$Flow[match(labels, flow$Cities)], as.numeric(c(1:3, 5, 5:n)))
    expect_setequal(flow$Cities, unique(labels))
    expect_labels_absent(cities = c("1e+05", "-0"))
    # Mode 0 finds them, as index labels, element values and a scalar element.
    SetData(data.frame(Cities = c(1e5, -2), Flow = c(1, 2)), "Flow", 0)
    expect_identical(GetData("Flow"), data.frame(Cities = c("100000", "-2"), Flow = c(1, 2)))
    SetData(data.frame(Cities = "Paris", Cities.1 = 123456), "Nearest", 0)
    expect_identical(GetData("Nearest"), data.frame(Cities = "Paris", Cities.1 = "123456"))
    SetData(1e5, "Capital", 0)
    expect_identical(GetData("Capital"), "100000")
    # Missing stays missing, beside whole numbers and others alike.
    for (column in list(c(1e5, NA), c(2.5, NA)))
      expect_error(SetData(data.frame(Cities = column, Flow = 1), "Flow", 1),
                   "Missing value (NA) in column 1 ('Cities') at row 2", fixed = TRUE)
    expect_error(SetData(data.frame(Cities = c("Paris", "Berlin"), Cities.1 = c(1e5, NA)),
                         "Nearest", 0),
                 "Missing value (NA) in column 2 ('Cities.1') at row 2", fixed = TRUE)
    expect_identical(GetData("Flow"), data.frame(Cities = c("100000", "-2"), Flow = c(1, 2)))
    # A class's own as.character still gives its texts; a text value is R's text of a number.
    SetData(data.frame(Cities = as.Date("2020-01-02"), Flow = 1), "Flow", 1)
    expect_identical(GetData("Flow")$Cities, "2020-01-02")
    SetData(data.frame(Cities = "Paris", Motto = 1e5), "Motto", 0)
    expect_identical(GetData("Motto")$Motto, "1e+05")
    CloseProject()
  }
})

test_that("doubles of a class that leaves as.character to R are their digits as labels too", {
  # I(), and classes that only mark what the numbers mean, have no as.character of their own:
  # R's default would write 1e+05, which mode 1 would add as a label.
  classed <- list(asis = function(x) I(x), bare = function(x) structure(x, class = "vorpa_unit"),
                  several = function(x) structure(x, class = c("vorpa_label", "vorpa_vctr")))
  for (road in engine_roads()) {
    open_model(engine = road)
    for (kind in names(classed)) {
      as_classed <- classed[[kind]]
      frame <- data.frame(Flow = 1:4)
      frame$Cities <- as_classed(c(1e5, 2.5, 1e15, -0))
      SetData(frame, "Flow", 1)
      flow <- GetData("Flow")
      expect_identical(flow$Cities[order(flow$Flow)], c("100000", "2.5", "1e+15", "0"), info = kind)
      expect_labels_absent(cities = c("1e+05", "-0"))
      frame <- data.frame(Cities = "Paris")
      frame$Cities.1 <- as_classed(1e5)
      SetData(frame, "Nearest", 0)
      expect_identical(GetData("Nearest"), data.frame(Cities = "Paris", Cities.1 = "100000"),
                       info = kind)
      frame <- data.frame(Capital = 0)
      frame$Capital <- as_classed(1e5)
      SetData(frame, "Capital", 0)
      expect_identical(GetData("Capital"), "100000", info = kind)
      # A missing value stays missing; a text value stays R's text of the number.
      frame <- data.frame(Flow = 1:2)
      frame$Cities <- as_classed(c(1e5, NA))
      expect_error(SetData(frame, "Flow", 1),
                   "Missing value (NA) in column 2 ('Cities') at row 2", fixed = TRUE)
      frame <- data.frame(Cities = "Paris")
      frame$Motto <- as_classed(1e5)
      SetData(frame, "Motto", 0)
      expect_identical(GetData("Motto")$Motto, "1e+05", info = kind)
    }
    CloseProject()
  }
})

test_that("writes that would not store what was meant are refused, and change nothing", {
  open_model()
  stock <- GetData("Stock")
  spare <- GetData("Spare")
  motto <- GetData("Motto")
  flow <- GetData("Flow")
  hint <- "convert it explicitly, for example with as.numeric(as.character(x))"
  # identifier, data, mode, message (fixed text)
  cases <- list(
    list("Stock", data.frame(Hubs = "Paris", Years = 2020L, Stock = factor(7)), 1,
         paste("A factor in column 3 ('Stock') holds the codes of its levels, not the numbers it shows;", hint)),
    list("Spare", data.frame(Cities = "Rome", Years = 2020L, v = factor("1.5")), 1,
         paste("A factor in column 3 ('v') holds the codes", "of its levels")),
    list("Spare", data.frame(Cities = "Rome", Years = 2020L, v = as.Date("2024-01-01")), 1,
         "A Date in column 3 ('v') holds numbers that are not what it shows"),
    list("Spare", data.frame(Cities = "Rome", Years = 2020L, v = as.POSIXct("2024-01-01", tz = "UTC")), 1,
         "A POSIXct in column 3 ('v') holds numbers"),
    list("Stock", data.frame(Hubs = "Paris", Years = 2020L, Stock = c(1, 7.9)), 1,
         "Value 7.9 in column 3 ('Stock') at row 2 is not a whole number"),
    list("Stock", data.frame(Hubs = "Paris", Years = 2020.7, Stock = 1L), 1,
         "Value 2020.7 in column 2 ('Years') at row 1 is not a whole number"),
    list("Stock", data.frame(Hubs = "Paris", Years = 2020L, Stock = 1e10), 1,
         "Value 10000000000 in column 3 ('Stock') at row 1 is outside the integer range"),
    list("Stock", data.frame(Hubs = "Paris", Years = 2020L, Stock = -Inf), 1,
         "Value -Inf in column 3 ('Stock') at row 1 is outside the integer range"),
    # Just off a whole number: the message must not name the whole number.
    list("Stock", data.frame(Hubs = "Paris", Years = 2020L, Stock = 0.9999999999999999), 1,
         "Value 0.99999999999999989 in column 3 ('Stock') at row 1 is not a whole number"),
    list("Stock", data.frame(Hubs = "Paris", Years = "20x", Stock = 1L), 1,
         "Label \"20x\" in column 2 ('Years') at row 1 is not an integer"),
    list("Spare", data.frame(Cities = c("Paris", NA), Years = 2020L, v = 1), 1,
         "Missing value (NA) in column 1 ('Cities') at row 2"),
    list("Spare", data.frame(Cities = factor(c("Paris", NA)), Years = 2020L, v = 1), 1,
         "Missing value (NA) in column 1 ('Cities') at row 2"),
    # Levels set by hand to numbers: a factor's labels are its level texts, and it has none.
    list("Stock", data.frame(Hubs = "Paris", Years = structure(1L, levels = 2025, class = "factor"),
                             Stock = 1L), 1,
         "A factor in column 2 ('Years') has levels of type double, not texts"),
    list("Spare", data.frame(Cities = structure(1L, levels = 1L, class = "factor"), Years = 2020L,
                             v = 1), 1,
         "A factor in column 1 ('Cities') has levels of type integer, not texts"),
    list("Motto", data.frame(Cities = "Paris", Motto = NA_character_), 0,
         "Missing value (NA) in column 2 ('Motto') at row 1"),
    list("Spare", data.frame(Cities = "bad\xff\xfe", Years = 2020L, v = 1), 1,
         "Text \"bad\\xff\\xfe\" in column 1 ('Cities') at row 1 cannot be read"),
    list("Motto", data.frame(Cities = "Paris", Motto = "bad\xff"), 0,
         "Text \"bad\\xff\" in column 2 ('Motto') at row 1 cannot be read"),
    # A long text is shown by its start and its length, not whole.
    list("Motto", data.frame(Cities = "Paris",
                             Motto = paste0(strrep("a", 78), "\xff", strrep("b", 1e5))), 0,
         paste0("Text \"", strrep("a", 78), "\\xffb...\" (100079 bytes) in column 2 ('Motto') at row 1 cannot be read")),
    # So are long labels a set lacks and long column names, cut where a character begins.
    list("Spare", data.frame(Cities = strrep("L", 1e5), Years = 2020L, v = 1), 0,
         paste0("Couldn't find set element with label ", strrep("L", 80),
                "... (100000 bytes) in Set Cities, in column 1 ('Cities') at row 1;")),
    list("Nearest", data.frame(Cities = "Paris", Nearest = paste0("a", strrep("\u00fc", 1e4))), 0,
         paste0("label a", strrep("\u00fc", 39), "... (20001 bytes) in Set Cities, in column 2")),
    list("Stock", with_column(data.frame(Hubs = "Paris", Years = 2020L), strrep("n", 1e5), factor(7)), 1,
         paste0("A factor in column 3 ('", strrep("n", 80), "... (100000 bytes)') holds the codes")),
    list("Spare", data.frame(Cities = "Rome", Years = 2020L, v = I(list(1))), 1,
         "Data of type list in column 3 ('v') cannot be written as numbers"),
    list("Spare", data.frame(Cities = c("Paris", "Lima", "Berlin", "Quito"), Years = 2020L, v = 1), 0,
         "label Lima in Set Cities, in column 1 ('Cities') at row 2; 2 of 4 rows have labels that their sets lack"),
    list("Spare", data.frame(Cities = "Paris", Years = c(2020L, 1999L), v = 1), 0,
         "label 1999 in Set Years, in column 2 ('Years') at row 2; 1 of 2 rows have"),
    list("Spare", with_column(data.frame(Cities = "Rome", Years = 2020L), "v", structure(1, class = "integer64")), 1,
         "An integer64 in column 3 ('v') holds numbers that are not what it shows"),
    list("Spare", with_column(data.frame(Cities = "Rome", Years = 2020L), "v", cbind(1, 2)), 1,
         "A matrix of 2 columns in column 3 ('v') cannot be written as one column"),
    list("Spare", with_column(data.frame(Years = 2020L, v = 1), "Cities", cbind("Rome", "Oslo")), 1,
         "A matrix of 2 columns in column 3 ('Cities') cannot be written as one column"),
    list("Spare", with_column(data.frame(Cities = "Rome", Years = 2020L), "v", array(1:4, c(1, 2, 2))), 1,
         "An array of 4 values a row in column 3 ('v') cannot be written as one column"),
    # Objects built on lists in the first place: their length counts no rows.
    list("Spare", with_column(data.frame(Cities = c("a", "b"), Years = 2020L, v = 1), "Years",
                              as.POSIXlt(c("2024-01-01", "2024-02-01"), tz = "UTC")), 1,
         "A POSIXlt in column 2 ('Years') cannot be written as the integers of a set"),
    list("Spare", with_column(data.frame(Cities = c("a", "b"), Years = 2020L, v = 1), "Cities",
                              data.frame(name = c("Rome", "Oslo"))), 1,
         "A data frame in column 1 ('Cities') cannot be written as one column; give each of its columns a column of the frame written"),
    list("Spare", with_column(data.frame(Cities = c("a", "b"), Years = 2020L, v = 1), "v",
                              data.frame(a = 1:2, b = 3:4)), 1,
         "A data frame in column 3 ('v') cannot be written as one column"),
    list("Motto", with_column(data.frame(Cities = c("Paris", "Rome")), "Motto",
                              data.frame(a = c("x", "y"))), 1,
         "A data frame in column 2 ('Motto') cannot be written as one column"),
    # A POSIXlt counts its times as its rows, not its fields.
    list("Spare", unequal_frame(Cities = as.POSIXlt(c("2024-01-01", "2024-02-01", "2024-03-01"), tz = "UTC"),
                                Years = 2020:2021, v = c(1, 2)), 1,
         "Column 2 ('Years') has 2 rows and column 1 ('Cities') has 3: the columns of a data frame must be equally long"),
    # Environments and functions hold no values, one a row: what as.list makes of them is no
    # count of rows.
    list("Spare", unequal_frame(Cities = "Rome", Years = 2020L, v = new.env()), 1,
         "Data of type environment in column 3 ('v') cannot be written: a column holds one value a row"),
    list("Spare", unequal_frame(Cities = "Rome", Years = 2020L, v = function(x) x), 1,
         "Data of type closure in column 3 ('v') cannot be written: a column holds one value a row"),
    list("Spare", unequal_frame(Cities = sum, Years = 2020L, v = 1), 1,
         "Data of type builtin in column 1 ('Cities') cannot be written: a column holds one value a row"),
    list("Spare", unequal_frame(Cities = "Rome", Years = 2020L, v = `if`), 1,
         "Data of type special in column 3 ('v') cannot be written: a column holds one value a row"),
    # A label of a set of integers is shown as it was written, whatever its characters.
    list("Stock", data.frame(Hubs = "Paris", Years = "2020\u00f6", Stock = 1L), 1,
         "Label \"2020\u00f6\" in column 2 ('Years') at row 1 is not an integer"),
    list("Stock", data.frame(Hubs = "Paris", Years = marked(c(0x5a, 0x77, 0xf6), "latin1"), Stock = 1L), 1,
         "Label \"Zw\u00f6\" in column 2 ('Years') at row 1 is not an integer"),
    list("Stock", data.frame(Hubs = "Paris", Years = "20\n\"20", Stock = 1L), 1,
         "Label \"20\\x0a\\x2220\" in column 2 ('Years') at row 1 is not an integer"),
    list("Stock", data.frame(Hubs = "Paris", Years = strrep("\u00f6", 100), Stock = 1L), 1,
         paste0("Label \"", strrep("\u00f6", 40), "...\" (200 bytes) in column 2 ('Years') at row 1")),
    # Lists dressed up as data frames: no row of the longer column may be dropped.
    list("Spare", unequal_frame(Cities = c("Paris", "Rome"), Years = 2020:2021, v = c(1, 2, 3)), 1,
         "Column 3 ('v') has 3 rows and column 1 ('Cities') has 2: the columns of a data frame must be equally long"),
    list("Spare", unequal_frame(Cities = character(), Years = 2020:2021, v = c(1, 2)), 1,
         "Column 2 ('Years') has 2 rows and column 1 ('Cities') has 0"),
    # More rows than an int counts, which would have written none (compact sequences and the
    # texts of one, so that the frame costs no memory; R's row names cannot count them).
    list("Spare", structure(list(Cities = as.character(1:(2^31 + 5)), Years = 1:(2^31 + 5),
                                 v = 1:(2^31 + 5)),
                            class = "data.frame", row.names = c(NA_integer_, -1L)), 1,
         "Column 1 ('Cities') has 2147483653 rows, more than the 2147483647 that one write can take"))
  start <- live_handles()
  for (case in cases) {
    expect_error(SetData(case[[2]], case[[1]], case[[3]]), case[[4]], fixed = TRUE,
                 label = case[[4]])
  }
  expect_lte(live_handles(), start)
  expect_identical(GetData("Stock"), stock)
  expect_identical(GetData("Spare"), spare)
  expect_identical(GetData("Motto"), motto)
  expect_labels_absent(cities = c("Rome", "NA", "Lima", "Quito", "bad\ufffd\ufffd"), years = 1999L)

  # Scalars: the same checks, without a column to name.
  scalars <- list(
    list("Count", 7.9, "Value 7.9 is not a whole number"),
    list("Count", factor(3), "A factor holds the codes of its levels"),
    list("Slogan", NA_character_, "Missing value (NA)"),
    list("Slogan", NA, "Missing value (NA)"),
    list("Slogan", "bad\xff", "Text \"bad\\xff\" cannot be read"),
    list("Capital", NA_character_, "Missing value (NA)"),
    list("Capital", strrep("L", 1e5),
         paste0("Couldn't find set element with label ", strrep("L", 80), "... (100000 bytes) in Set Cities")))
  for (case in scalars)
    expect_error(SetData(case[[2]], case[[1]], 1), case[[3]], fixed = TRUE, label = case[[3]])
  # Data as.data.frame has no method for is refused as what it is, scalar or not; a class's own
  # method keeps its own error.
  registerS3method("as.data.frame", "vorpaTestFailingFrame",
                   function(x, ...) stop("the class's own failure"), envir = globalenv())
  no_method <- " cannot be written: it is no data frame, and as.data.frame has no method to make one of it"
  unframed <- list(
    list(structure(3, class = "vorpaTestNoFrame"), paste0("An object of class \"vorpaTestNoFrame\"", no_method)),
    list(structure(list(Cities = "Rome", v = 1), class = c("vorpaTestNoFrame", "vorpaTestToo")),
         paste0("An object of class \"vorpaTestNoFrame\", \"vorpaTestToo\"", no_method)),
    list(new.env(), paste0("Data of type environment", no_method)),
    list(function(x) x, paste0("Data of type closure", no_method)),
    list(sum, paste0("Data of type builtin", no_method)),
    list(structure(3, class = "vorpaTestFailingFrame"), "the class's own failure"))
  for (identifier in c("Budget", "Flow", "Spare"))
    for (case in unframed)
      expect_error(SetData(case[[1]], identifier, 1), case[[2]], fixed = TRUE,
                   label = paste(identifier, case[[2]]))
  expect_identical(GetData("Budget"), 3.5)
  expect_identical(GetData("Flow"), flow)
  expect_identical(GetData("Count"), 7L)
  expect_identical(GetData("Slogan"), "Vorpa für alle")
  expect_identical(GetData("Capital"), "Paris")
  CloseProject()
})

test_that("data R cannot read as columns of rows is refused, without running any of it", {
  open_model()
  spare <- GetData("Spare")
  budget <- GetData("Budget")
  # A column that is a call would run as the argument of a conversion.
  call_column <- quote(Sys.setenv(VORPA4R_TEST_RAN = "yes"))
  registerS3method("as.character", "unchanged", function(x, ...) x, envir = globalenv())
  registerS3method("as.character", "listed", function(x, ...) as.list(unclass(x)), envir = globalenv())
  registerS3method("as.character", "short", function(x, ...) "Rome", envir = globalenv())
  registerS3method("as.character", "long", function(x, ...) c("Rome", "Oslo", "Lima"),
                   envir = globalenv())
  registerS3method("as.POSIXct", "vorpaTestLongTimes",
                   function(x, ...) .POSIXct(c(1, 2, 3), tz = "UTC"), envir = globalenv())
  registerS3method("length", "vorpaTestOddLength", function(x) "two", envir = globalenv())
  texts_of <- function(class) structure(c(1, 2), class = class)
  times_of <- function(class) {
    times <- as.POSIXlt(c("2024-01-01", "2024-02-01"), tz = "UTC")
    class(times) <- c(class, class(times))
    times
  }
  frame <- function(cities) {
    df <- data.frame(Cities = c("a", "b"), Years = 2020L, v = 1)
    df$Cities <- cities
    df
  }
  cases <- list(
    # The class of a data frame on what is no list: R's accessors would fail with an error
    # that jumps over the write, and its handles.
    list(structure(c("Rome", "2020", "1"), class = "data.frame"),
         "A data frame of type character cannot be written: a data frame is a list of columns"),
    list(structure(1:3, class = "data.frame"), "A data frame of type integer cannot be written"),
    list(structure(pairlist(Cities = "Rome", Years = 2020L, v = 1), class = "data.frame"),
         "A data frame of type pairlist cannot be written"),
    list(structure(expression(Cities, Years, v), class = "data.frame"),
         "A data frame of type expression cannot be written"),
    list(structure(list(Cities = call_column, Years = 2020L, v = 1), class = "data.frame",
                   row.names = 1L),
         "Data of type language in column 1 ('Cities') cannot be written as text"),
    list(structure(list(Cities = "Rome", Years = 2020L, v = call_column), class = "data.frame",
                   row.names = 1L),
         "Data of type language in column 3 ('v') cannot be written as numbers"),
    list(structure(list(Cities = as.name("pi"), Years = 2020L, v = 1), class = "data.frame",
                   row.names = 1L),
         "Data of type symbol in column 1 ('Cities') cannot be written as text"),
    # An as.character method that gives no text for each row.
    list(frame(texts_of("unchanged")),
         "as.character of the data in column 1 ('Cities') gave data of type double, not one text for each of its 2 rows"),
    list(frame(texts_of("listed")), "gave data of type list, not one text for each of its 2 rows"),
    list(frame(texts_of("short")), "gave 1 text, not one text for each of its 2 rows"),
    list(frame(texts_of("long")), "gave 3 texts, not one text for each of its 2 rows"),
    # A POSIXlt whose class gives more times than it counts, or no count (a text, which R's
    # coercion would warn of, and the caller may make warnings errors).
    list(frame(times_of("vorpaTestLongTimes")),
         "as.POSIXct of the POSIXlt in column 1 ('Cities') gave 3 times, not one for each of its 2 rows"),
    list(unequal_frame(Years = c(2020L, 2020L), Cities = times_of("vorpaTestOddLength"),
                       Spare = c(1, 2)),
         "A POSIXlt in column 2 ('Cities') gives no count of its times"),
    # Objects that are no vectors, and that as.list cannot make a list of.
    list(structure(list(Cities = "Rome", Years = 2020L, v = new("externalptr")),
                   class = "data.frame", row.names = 1L),
         "Data of type externalptr in column 3 ('v') cannot be written: as.list failed: cannot coerce type 'externalptr' to vector of type 'list'"),
    list(structure(list(Cities = methods::getClass("numeric"), Years = 2020L, v = 1),
                   class = "data.frame", row.names = 1L),
         "Data of type S4 in column 1 ('Cities') cannot be written: as.list failed: no method for coercing this S4 class to a vector"))
  start <- live_handles()
  old <- options(warn = 2)
  for (write in list(SetData, UpdateData))
    for (case in cases)
      expect_error(write(case[[1]], "Spare", 1), case[[2]], fixed = TRUE, label = case[[2]])
  options(old)
  for (data in list(structure(2.5, class = "data.frame"),
                    structure(list(v = call_column), class = "data.frame", row.names = 1L)))
    expect_error(SetData(data, "Budget", 0), "cannot be written")
  expect_lte(live_handles(), start)
  expect_identical(Sys.getenv("VORPA4R_TEST_RAN"), "")
  expect_identical(GetData("Spare"), spare)
  expect_identical(GetData("Budget"), budget)
  expect_labels_absent(cities = c("Rome", "Oslo", "Lima"), years = integer())
  CloseProject()
})

test_that("a class whose as.character fails is refused with its column and R's message", {
  open_model()
  registerS3method("as.character", "failing", function(x, ...) stop("no text for this class"),
                   envir = globalenv())
  registerS3method("as.character", "silent", function(x, ...) stop(""), envir = globalenv())
  registerS3method("as.character", "odd", function(x, ...) {
    stop(structure(list(call = NULL), class = c("odd", "error", "condition")))
  }, envir = globalenv())
  registerS3method("as.character", "strict", function(x, ...) {
    warning("texts would be rounded")
    base::as.character(unclass(x))
  }, envir = globalenv())
  failing <- function(values, class = "failing") structure(values, class = class)
  before <- lapply(c(Spare = "Spare", Nearest = "Nearest", Motto = "Motto", Slogan = "Slogan",
                     Founded = "Founded"), GetData)
  # identifier, data, message (fixed text). 2021 is in no set: mode 1 would add it.
  cases <- list(
    list("Spare", data.frame(Cities = I(failing(c(7L, 8L))), Years = 2021L, v = 1),
         "as.character of the data in column 1 ('Cities') failed: no text for this class"),
    # A double: whole numbers as labels are compared with the class's own text of them.
    list("Spare", data.frame(Cities = I(failing(c(1, 2))), Years = 2021L, v = 1),
         "as.character of the data in column 1 ('Cities') failed: no text for this class"),
    list("Nearest", data.frame(Cities = "Paris", Cities.1 = I(failing(c(2.5)))),
         "as.character of the data in column 2 ('Cities.1') failed: no text for this class"),
    list("Motto", data.frame(Cities = "Paris", Motto = I(failing(1L))),
         "as.character of the data in column 2 ('Motto') failed: no text for this class"),
    list("Founded", data.frame(Hubs = I(failing(c(7L, 8L))), Founded = 2020),
         "as.character of the data in column 1 ('Hubs') failed: no text for this class"),
    # A frame whose value column is named after no column: matched by position.
    list("Motto", data.frame(Town = "Paris", Words = I(failing(3L))),
         "as.character of the data in column 2 ('Words') failed: no text for this class"),
    list("Slogan", I(failing(5L)), "as.character of the data failed: no text for this class"),
    list("Spare", data.frame(Cities = I(failing(7L, "silent")), Years = 2021L, v = 1),
         "as.character of the data in column 1 ('Cities') failed: an error of class \"simpleError\" without a message"),
    list("Spare", data.frame(Cities = I(failing(7L, "odd")), Years = 2021L, v = 1),
         "as.character of the data in column 1 ('Cities') failed: an error of class \"odd\" without a message"))
  start <- live_handles()
  for (write in list(SetData, UpdateData))
    for (mode in 0:1)
      for (case in cases)
        expect_error(write(case[[2]], case[[1]], mode), case[[3]], fixed = TRUE,
                     label = paste(case[[1]], case[[3]]))
  # A warning the caller makes an error is the method's failure too.
  old <- options(warn = 2)
  expect_error(SetData(data.frame(Cities = I(failing(1.5, "strict")), Years = 2021L, v = 1),
                       "Spare", 1),
               "as.character of the data in column 1 ('Cities') failed: (converted from warning) texts would be rounded",
               fixed = TRUE)
  options(old)
  # The error keeps its class, for a caller that catches it by class.
  registerS3method("as.character", "typed", function(x, ...) {
    stop(structure(list(message = "typed failure", call = NULL),
                   class = c("vorpaTestError", "error", "condition")))
  }, envir = globalenv())
  caught <- tryCatch(SetData(data.frame(Cities = I(failing(7L, "typed")), Years = 2021L, v = 1),
                             "Spare", 1),
                     vorpaTestError = conditionMessage)
  expect_identical(caught, "as.character of the data in column 1 ('Cities') failed: typed failure")
  expect_lte(live_handles(), start)
  for (name in names(before)) expect_identical(GetData(name), before[[name]], label = name)
  expect_labels_absent(cities = c("7", "8"), years = 2021L)
  CloseProject()
})

test_that("a write refused in mode 1 adds none of its labels to the sets", {
  open_model()
  before <- lapply(c(Open = "Open", Spare = "Spare", Nearest = "Nearest", Gateway = "Gateway"),
                   GetData)
  # Rows before the refused one have labels their sets lack, which mode 1 would add.
  # identifier, data, write, message (fixed text)
  cases <- list(
    list("Open", data.frame(Cities = c("Lima", "Quito", "Paris"), Open = c(1, 1, 2)), SetData,
         "Value 2 in column 2 ('Open') at row 3 does not fit binary identifier Open"),
    list("Open", data.frame(Cities = c("Lima", "Paris"), Open = c(1, 2)), UpdateData,
         "Value 2 in column 2 ('Open') at row 2 does not fit binary identifier Open"),
    # Columns matched by name: the value's own column is named.
    list("Open", data.frame(Open = c(1L, 3L), Cities = c("Paris", "Amsterdam")), SetData,
         "Value 3 in column 1 ('Open') at row 2 does not fit binary identifier Open"),
    list("Spare", data.frame(Cities = c("Lima", "bad\xff"), Years = 2020L, v = 1), SetData,
         "Text \"bad\\xff\" in column 1 ('Cities') at row 2 cannot be read"),
    list("Spare", data.frame(Cities = c("Lima", NA), Years = 2020L, v = 1), UpdateData,
         "Missing value (NA) in column 1 ('Cities') at row 2"),
    list("Nearest", data.frame(Cities = c("Lima", "Paris"), Cities.1 = c("Quito", NA)), SetData,
         "Missing value (NA) in column 2 ('Cities.1') at row 2"),
    # The range set is no domain set: its labels are never added, and the domain's wait.
    list("Gateway", data.frame(Ports = c("Lima", "Paris"), Hubs = c("Paris", "Quito")), SetData,
         "label Quito in Set Hubs, in column 2 ('Hubs') at row 2"))
  for (case in cases) {
    expect_error(case[[3]](case[[2]], case[[1]], 1), case[[4]], fixed = TRUE, label = case[[4]])
  }
  for (name in names(before)) expect_identical(GetData(name), before[[name]], label = name)
  expect_labels_absent(cities = c("Lima", "Quito"))

  # Accepted, the labels are added in the order their rows give them, values' labels too
  # where the range set is a domain set.
  SetData(data.frame(Cities = "Lima", Cities.1 = "Quito"), "Nearest", 1)
  expect_identical(GetData("Nearest"), data.frame(Cities = "Lima", Cities.1 = "Quito"))
  SetData(data.frame(Cities = c("Quito", "Lima"), Years = 2020L, v = 1:2), "Spare", 0)
  expect_identical(GetData("Spare")$Cities, c("Lima", "Quito"))
  CloseProject()
})

test_that("a label the engine refuses to add in mode 1 leaves the labels of earlier rows out too", {
  # Sets of labels and of integers, and an identifier whose element values are added to the
  # set that indexes it.
  open_model(write_project(c(
    label_set("Cities", c("Paris", "Berlin")),
    '{ "name": "Years", "kind": "set", "subsetOf": "Integers", "elements": [2020] }',
    '{ "name": "Spare", "kind": "parameter", "index": ["Cities", "Years"], "data": [["Paris", 2020, 1]] }',
    '{ "name": "Next", "kind": "parameter", "values": "element", "range": "Years", "index": ["Years"], "data": [[2020, 2020]] }')))
  before <- lapply(c(Spare = "Spare", Next = "Next"), GetData)
  # identifier, data, write, the column and row named (the engine's own reason comes first)
  cases <- list(
    list("Spare", data.frame(Cities = c("Lima", ""), Years = 2020L, v = 1), SetData,
         "empty label cannot be added to set 'Cities', in column 1 ('Cities') at row 2"),
    list("Spare", data.frame(Cities = c("Lima", "Paris", ""), Years = c(2020L, 2031L, 2020L), v = 1),
         UpdateData, "empty label cannot be added to set 'Cities', in column 1 ('Cities') at row 3"),
    list("Spare", data.frame(Cities = c("Lima", "Paris"), Years = c(2031L, 1073741826L), v = 1),
         SetData, "that set 'Years' can hold, in column 2 ('Years') at row 2"),
    list("Spare", data.frame(Cities = "Paris", Years = c(2031L, -1073741822L), v = 1), UpdateData,
         "that set 'Years' can hold, in column 2 ('Years') at row 2"),
    list("Next", data.frame(Years = c(2031L, 2020L), Years.1 = c(2032L, 1073741826L)), SetData,
         "that set 'Years' can hold, in column 2 ('Years.1') at row 2"))
  for (case in cases)
    expect_error(case[[3]](case[[2]], case[[1]], 1), case[[4]], fixed = TRUE, label = case[[4]])
  for (name in names(before)) expect_identical(GetData(name), before[[name]], label = name)
  for (label in c("Lima", "Paris"))
    expect_error(SetData(data.frame(Cities = label, Years = 2020L, v = 1), "Spare", 0),
                 if (label == "Lima") "Couldn't find set element" else NA, label = label)
  for (year in c(2031L, 2032L))
    expect_error(SetData(data.frame(Cities = "Paris", Years = year, v = 1), "Spare", 0),
                 "Couldn't find set element", label = year)
  CloseProject()
})

test_that("the mode is exactly 0 or 1", {
  open_model()
  for (mode in list(1.5, TRUE, "1", NA, NA_integer_, factor(1), 0.999))
    expect_error(SetData(data.frame(Cities = "Oslo", Rate = 1), "lib::Rate", mode),
                 "The mode for unknown elements should be either 0 or 1.", fixed = TRUE)
  expect_labels_absent(cities = "Oslo")
  for (mode in list(0, 0L, 1, 1L)) SetData(data.frame(Cities = "Paris", Rate = 1), "lib::Rate", mode)
  CloseProject()
})

test_that("a warning turned into a jump leaves no mode and no handle behind", {
  open_model()
  # An object whose conversion to a data frame warns, as R's conversions may.
  registerS3method("as.data.frame", "noisy", function(x, ...) {
    warning("noisy conversion")
    data.frame(Cities = "Oslo", Rate = 1)
  })
  noisy <- structure(list(), class = "noisy")
  invisible(GetData("lib::Rate"))
  start <- live_handles()
  for (i in 1:20)
    tryCatch(SetData(noisy, "lib::Rate", 1), warning = function(w) NULL)
  old <- options(warn = 2)
  for (i in 1:5) expect_error(SetData(noisy, "lib::Rate", 1), "noisy conversion")
  options(old)
  expect_lte(live_handles(), start)
  # No set kept mode 1: an unknown label is still refused in mode 0.
  expect_error(SetData("Oslo", "Capital", 0), "Couldn't find set element with label Oslo")
  expect_identical(GetData("Capital"), "Paris")
  expect_identical(GetData("lib::Rate"), data.frame(Cities = "Paris", Rate = 0.25))
  CloseProject()
})

test_that("long columns of distinct texts are checked at every row, like short ones", {
  # More rows than a text column looks at before it stops looking for repeated texts.
  n <- 6000
  labels <- sprintf("c%05d", seq_len(n))
  open_model(write_project(c(
    label_set("Codes", labels),
    '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["Codes"] }',
    '{ "name": "Pick", "kind": "parameter", "values": "element", "range": "Codes", "index": ["Codes"] }')))
  notes <- data.frame(Codes = labels, Note = paste0("note ", rev(labels)))
  SetData(notes, "Note", 0)
  expect_identical(GetData("Note"), notes)
  # Texts past those first rows in every encoding R marks: latin1, UTF-8 of two, three and
  # four bytes a character, and native ASCII; they come back as UTF-8.
  accented <- notes
  accented$Note[5002:5006] <- c(iconv("Zürich", "UTF-8", "latin1"), "Größe", "€ 5", "\U0001F600",
                                "plain")
  SetData(accented, "Note", 0)
  expect_identical(GetData("Note")$Note[5002:5006], c("Zürich", "Größe", "€ 5", "\U0001F600", "plain"))
  SetData(notes, "Note", 0)
  # Repeats after the first rows still come back as given.
  picks <- data.frame(Codes = labels, Codes.1 = c(rev(labels)[1:4096], rep("c00007", n - 4096)))
  SetData(picks, "Pick", 0)
  expect_identical(GetData("Pick"), picks)

  bad_utf8 <- notes
  bad_utf8$Note[5001] <- "\xff"
  Encoding(bad_utf8$Note) <- "UTF-8"
  unknown_label <- notes
  unknown_label$Codes[5500] <- "c99999"
  unknown_value <- picks
  unknown_value$Codes.1[4500] <- "nowhere"
  # identifier, data, message (fixed text)
  cases <- list(
    list("Note", transform(notes, Note = replace(Note, 4500, NA)),
         "Missing value (NA) in column 2 ('Note') at row 4500"),
    list("Note", bad_utf8, "in column 2 ('Note') at row 5001 cannot be read"),
    list("Note", unknown_label, "in column 1 ('Codes') at row 5500; 1 of 6000 rows have labels"),
    list("Pick", unknown_value, "Couldn't find set element with label nowhere"))
  for (case in cases) {
    expect_error(SetData(case[[2]], case[[1]], 0), case[[3]], fixed = TRUE, label = case[[3]])
    expect_identical(GetData("Note"), notes)
    expect_identical(GetData("Pick"), picks)
  }

  # Mode 1 adds the labels it meets past those first rows too, in the order of their rows:
  # a set's new elements come last, so the rows read back end with them in that order.
  added <- notes
  added$Codes[c(4700, 5900, 5100)] <- c("new-b", "new-a", "new-c")
  SetData(added, "Note", 1)
  read <- GetData("Note")
  expect_identical(tail(read$Codes, 3), c("new-b", "new-c", "new-a"))
  expect_identical(read[match(added$Codes, read$Codes), "Note"], added$Note)
  CloseProject()
})
