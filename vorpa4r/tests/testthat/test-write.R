test_that("SetData replaces all values in mode 0, matching columns by position", {
  open_model()
  d <- GetData("Distance")
  SetData(transform(d, Distance = Distance * 2), "Distance", 0)
  expect_equal(GetData("Distance")$Distance, d$Distance * 2)
  # Other names, factors for labels, integers for doubles: converted per column.
  SetData(data.frame(a = factor(c("Paris", "Berlin")), b = c("Zürich", "Paris"), c = 1:2),
          "Distance", 0)
  expect_identical(GetData("Distance"),
                   data.frame(Cities = c("Berlin", "Paris"), Cities.1 = c("Paris", "Zürich"),
                              Distance = c(2, 1)))
  # A list of equal-length vectors is taken as a data frame.
  SetData(list(c("Amsterdam"), c("Paris"), 5), "Distance", 0)
  expect_identical(GetData("Distance")$Distance, 5)
  # Zero rows empty the identifier.
  SetData(d[0, ], "Distance", 0)
  expect_equal(nrow(GetData("Distance")), 0L)
  CloseProject()
})

test_that("each value kind is written and read back", {
  open_model()
  cases <- list(
    Stock = data.frame(Hubs = c("Zürich", "Paris"), Years = c(2025L, 2020L), Stock = c(4L, 9L)),
    Open = data.frame(Cities = c("Amsterdam", "Paris"), Open = c(1L, 1L)),
    Motto = data.frame(Cities = c("Berlin", "Paris"), Motto = c("Berliner Luft", "Ville lumière")),
    Nearest = data.frame(Cities = c("Berlin", "Zürich"), Cities.1 = c("Paris", "Amsterdam")),
    Gateway = data.frame(Ports = c("Amsterdam", "Paris"), Hubs = c("Paris", "Paris")),
    Founded = data.frame(Hubs = c("Paris", "Zürich"), Years = c(2020L, 2022L)),
    Flow = data.frame(Cities = "Amsterdam", Flow = 0.125),
    Route = data.frame(Cities = c("Berlin", "Paris"), Hubs = c("Zürich", "Paris")),
    `lib::Rate` = data.frame(Cities = "Amsterdam", Rate = 1.5),
    Spare = data.frame(Cities = "Berlin", Years = 2022L, Spare = -1))
  for (name in names(cases)) {
    SetData(cases[[name]], name, 0)
    expect_identical(sorted(GetData(name)), sorted(cases[[name]]), label = name)
  }
  # Integers in integer set columns and integer values arrive from whole doubles too.
  SetData(data.frame(Hubs = "Paris", Years = 2022, Stock = 3), "Stock", 0)
  expect_identical(GetData("Stock"), data.frame(Hubs = "Paris", Years = 2022L, Stock = 3L))
  CloseProject()
})

test_that("mode 1 adds unknown labels to the domain sets, mode 0 refuses them", {
  open_model()
  expect_error(SetData(data.frame(Cities = "Rome", Rate = 1), "lib::Rate", 0),
               "Couldn't find set element with label Rome in Set Cities", fixed = TRUE)
  SetData(data.frame(Cities = "Rome", Rate = 1), "lib::Rate", 1)
  expect_identical(GetData("lib::Rate"), data.frame(Cities = "Rome", Rate = 1))
  # The label is in the engine's set: another identifier over the set takes it in mode 0.
  SetData(data.frame(Cities = "Rome", Open = 1L), "Open", 0)
  expect_identical(GetData("Open"), data.frame(Cities = "Rome", Open = 1L))
  # Integer sets take new integers in mode 1.
  expect_error(SetData(data.frame(Hubs = "Paris", Years = 1999L, Stock = 1L), "Stock", 0),
               "Couldn't find set element with label 1999 in Set Years", fixed = TRUE)
  SetData(data.frame(Hubs = c("Paris", "Paris"), Years = c(1999L, -5L), Stock = 1:2), "Stock", 1)
  expect_identical(sorted(GetData("Stock")),
                   data.frame(Hubs = "Paris", Years = c(-5L, 1999L), Stock = 2:1))
  CloseProject()
})

test_that("labels that mode 1 adds, many at a time, are found by the rest of the write and later ones", {
  # The set's index of labels grows several times over while they are added.
  open_model(write_project(c(label_set("G", c("g1", "g2", "g3")),
                             '{ "name": "P", "kind": "parameter", "index": ["G"] }')))
  added <- sprintf("new%04d", 1:1000)
  set.seed(5)
  SetData(data.frame(G = c("g2", added, sample(added), "g1"), P = seq_len(2002)), "P", 1)
  labels <- c("g1", "g2", "g3", added)
  expect_identical(GetData("P")$G, labels[-3])
  written <- data.frame(G = labels, P = seq_along(labels) + 0.5)
  SetData(written[sample(nrow(written)), ], "P", 0)
  expect_identical(GetData("P"), written)
  CloseProject()
})

test_that("labels that several columns add to one set in mode 1 join it in the order of the rows", {
  project <- write_project(c(
    label_set("A", "a"),
    '{ "name": "S", "kind": "set", "subsetOf": "A", "elements": ["a"] }',
    '{ "name": "E", "kind": "parameter", "values": "element", "range": "A", "index": ["A"] }',
    '{ "name": "AA", "kind": "parameter", "index": ["A", "A"] }',
    '{ "name": "SA", "kind": "parameter", "index": ["S", "A"] }',
    '{ "name": "Probe", "kind": "parameter", "index": ["A"] }'))
  # The set's order, as its elements read: the labels written in mode 0, read back.
  order_of_set <- function(labels) {
    SetData(data.frame(A = labels, v = 1), "Probe", 0)
    GetData("Probe")$A
  }
  # Labels new in the first row and in later ones; past the first chunk of rows too.
  first <- data.frame(x = c("w", "x", "y"), y = c("a", "u", "v"))
  many <- data.frame(x = sprintf("p%03d", 1:300), y = sprintf("q%03d", 1:300))
  for (road in engine_roads()) {
    for (name in c("E", "AA", "SA")) {
      for (frame in list(first, many)) {
        open_model(project, road)
        frame$v <- 1
        if (name == "E") frame$v <- NULL
        SetData(frame, name, 1)
        in_rows <- unique(c("a", as.vector(rbind(frame$x, frame$y))))
        expect_identical(order_of_set(in_rows), in_rows, label = paste(name, nrow(frame), "rows"))
        CloseProject()
      }
    }
  }
})

test_that("in mode 1 only the domain sets grow, the range set only when it is a domain set", {
  open_model()
  expect_error(SetData(data.frame(Ports = "Paris", Hubs = "Berlin"), "Gateway", 1),
               "Couldn't find set element with label Berlin in Set Hubs", fixed = TRUE)
  expect_error(SetData(data.frame(Hubs = "Paris", Years = 1990L), "Founded", 1),
               "Couldn't find set element with label 1990 in Set Years", fixed = TRUE)
  # Nearest ranges over its own domain set: one set object, so both columns may add.
  SetData(data.frame(Cities = "Oslo", Cities.1 = "Lima"), "Nearest", 1)
  expect_identical(GetData("Nearest"), data.frame(Cities = "Oslo", Cities.1 = "Lima"))
  CloseProject()
})

test_that("data frames of the wrong shape or type are refused", {
  open_model()
  before <- GetData("Distance")
  expect_error(SetData(data.frame(a = "Paris", b = 1), "Distance", 0),
               "Identifier Dimension/Data Frame Column mismatch:  Distance has 2+1 dimensions, inserted data frame has 2 columns",
               fixed = TRUE)
  for (empty in list(data.frame(), NULL))
    expect_error(SetData(empty, "Distance", 0),
                 "inserted data frame has 0 columns; it takes 3 (Cities, Cities.1, Distance)",
                 fixed = TRUE)
  expect_error(SetData(data.frame(a = "Paris", b = "Berlin", c = "far"), "Distance", 0),
               "Data of type character in column 3 ('c') cannot be written as numbers", fixed = TRUE)
  expect_error(SetData(data.frame(a = "Paris", b = 2, c = "x"), "Stock", 0),
               "Data of type character in column 3 ('c') cannot be written as integers", fixed = TRUE)
  # A name or a call is data to write, not code to run.
  assign("stand_in", data.frame(a = "Paris", b = "Berlin", c = 1), envir = globalenv())
  on.exit(rm("stand_in", envir = globalenv()))
  for (data in list(quote(stand_in), quote(stop("ran"))))
    for (name in c("Distance", "Budget"))
      expect_error(SetData(data, name, 0), "Data of type (symbol|language) cannot be written as a data frame",
                   label = deparse(data))
  # What as.data.frame gives is converted once more, and then it is a data frame or refused.
  registerS3method("as.data.frame", "twofold", function(x, ...) structure(1, class = "onefold"),
                   envir = globalenv())
  registerS3method("as.data.frame", "onefold",
                   function(x, ...) list(a = "Paris", b = "Berlin", c = 5), envir = globalenv())
  for (name in c("Distance", "Budget"))
    expect_error(SetData(structure(1, class = "twofold"), name, 0),
                 "as.data.frame gave data of type list that is no data frame, even when converted again",
                 fixed = TRUE)
  expect_identical(GetData("Distance"), before)
  SetData(structure(1, class = "onefold"), "Distance", 0)
  expect_identical(GetData("Distance"), data.frame(Cities = "Paris", Cities.1 = "Berlin", Distance = 5))
  CloseProject()
})

test_that("scalars are written from the first row of the first column", {
  open_model()
  SetData(4.5, "Budget", 0)
  expect_identical(GetData("Budget"), 4.5)
  SetData(c(1, 2, 3), "Budget", 0)
  expect_identical(GetData("Budget"), 1)
  SetData(data.frame(v = c(8, 9)), "Budget", 0)
  expect_identical(GetData("Budget"), 8)
  SetData(9, "Count", 0)
  expect_identical(GetData("Count"), 9L)
  SetData("abc", "Slogan", 0)
  expect_identical(GetData("Slogan"), "abc")
  SetData(factor("def"), "Slogan", 1)
  expect_identical(GetData("Slogan"), "def")
  SetData("Zürich", "Capital", 0)
  expect_identical(GetData("Capital"), "Zürich")
  # The range set of a scalar is no domain set: mode 1 does not add to it.
  expect_error(SetData("Oslo", "Capital", 1),
               "Couldn't find set element with label Oslo in Set Cities", fixed = TRUE)
  expect_error(SetData(list(1, 2), "Budget", 0),
               "Writing to a scalar identifier requires 1 data frame dimension/column", fixed = TRUE)
  expect_identical(GetData("Budget"), 8)
  CloseProject()
})

test_that("rows in any order reach the engine so that the last row of a tuple wins", {
  open_model(write_project(c(
    '{ "name": "A", "kind": "set" }', '{ "name": "B", "kind": "set" }',
    '{ "name": "I", "kind": "set", "subsetOf": "Integers" }',
    '{ "name": "J", "kind": "set", "subsetOf": "Integers" }',
    '{ "name": "K", "kind": "set", "subsetOf": "Integers" }',
    '{ "name": "Grid", "kind": "parameter", "index": ["A", "B"] }',
    '{ "name": "Spread", "kind": "parameter", "index": ["I", "J", "K"] }')))
  set.seed(3)
  last_of_each_tuple <- function(df) {
    keep <- !duplicated(df[, -ncol(df)], fromLast = TRUE)
    sorted(df[keep, ])
  }
  # Enough rows for the sort of large writes; labels of a few hundred elements, and integers
  # spread so widely that three positions do not fit in one 64-bit key.
  n <- 80000
  grid <- data.frame(A = sprintf("a%03d", sample(300, n, TRUE)),
                     B = sprintf("b%03d", sample(300, n, TRUE)), Grid = seq_len(n) + 0.5)
  wide <- function() sample(c(-1e9, 1e9, sample(-1e9:1e9, 400)), n, TRUE)
  spread <- data.frame(I = wide(), J = wide(), K = wide(), Spread = seq_len(n) + 0.25)
  spread <- rbind(spread, transform(spread[sample(n, 1000), ], Spread = -1))
  # A write of a few thousand rows sorts as one of many, tuples repeated in it too.
  few <- grid[sample(n, 5000), ]
  few <- rbind(few, transform(few[sample(5000, 300), ], Grid = -1))
  for (case in list(list("Grid", grid), list("Spread", spread), list("Grid", few))) {
    SetData(case[[2]], case[[1]], 1)
    got <- sorted(GetData(case[[1]]))
    want <- last_of_each_tuple(case[[2]])
    names(want) <- names(got)
    want[] <- Map(function(w, g) as(w, class(g)), want, got)
    expect_identical(got, want, label = case[[1]])
  }
  # Written again in mode 0, the spread integers are members that the set's copy holds outside
  # its table of offsets; an integer between them is still refused, and nothing changes.
  SetData(spread, "Spread", 0)
  before <- GetData("Spread")
  between <- spread
  between$J[40000] <- 12345
  stopifnot(!12345 %in% spread$J)
  expect_error(SetData(between, "Spread", 0), "Couldn't find set element with label 12345 in Set J",
               fixed = TRUE)
  expect_identical(GetData("Spread"), before)
  CloseProject()
})

test_that("in mode 1 a value may name a label that an index set within the range set adds", {
  skip_without_engine()
  project <- write_project(c(
    label_set("R", c("a", "b")),
    '{ "name": "S", "kind": "set", "subsetOf": "R", "elements": ["a"] }',
    '{ "name": "T", "kind": "set", "subsetOf": "S", "elements": ["a"] }',
    label_set("Q", "q"),
    '{ "name": "Y", "kind": "set", "subsetOf": "Integers", "elements": [2020, 2030] }',
    '{ "name": "D", "kind": "set", "subsetOf": "Y", "elements": [2020] }',
    '{ "name": "E", "kind": "parameter", "values": "element", "range": "R", "index": ["S"] }',
    '{ "name": "ET", "kind": "parameter", "values": "element", "range": "S", "index": ["T"] }',
    '{ "name": "EQ", "kind": "parameter", "values": "element", "range": "R", "index": ["S", "Q"] }',
    '{ "name": "F", "kind": "parameter", "values": "element", "range": "S", "index": ["R"] }',
    '{ "name": "ED", "kind": "parameter", "values": "element", "range": "Y", "index": ["D"] }',
    '{ "name": "PR", "kind": "parameter", "index": ["R"] }',
    '{ "name": "PS", "kind": "parameter", "index": ["S"] }',
    '{ "name": "PY", "kind": "parameter", "index": ["Y"] }'))
  late <- data.frame(S = c("a", rep("a", 998), "x"), R = c("b", "x", rep("a", 997), "b"))
  # identifier, data, write; the data read back (rows sorted), the labels R and Y then hold
  accepted <- list(
    list("E", data.frame(S = "x", R = "x"), SetData, data.frame(S = "x", R = "x"), "x"),
    list("E", data.frame(S = c("a", "x"), R = c("x", "b")), SetData,
         data.frame(S = c("a", "x"), R = c("x", "b")), "x"),
    list("E", data.frame(S = "x", R = "x"), UpdateData, data.frame(S = "x", R = "x"), "x"),
    # The value's label first met in a row of a later chunk.
    list("E", late, SetData, data.frame(S = c("a", "x"), R = c("a", "b")), "x"),
    # A set within a subset of the root: the label reaches the range set between them.
    list("ET", data.frame(T = "x", S = "x"), SetData, data.frame(T = "x", S = "x"), "x"),
    list("ED", data.frame(D = 1999L, Y = 1999L), SetData, data.frame(D = 1999L, Y = 1999L), 1999L))
  for (road in engine_roads()) {
    for (case in accepted) {
      open_model(project, road)
      case[[3]](case[[2]], case[[1]], 1)
      expect_identical(sorted(GetData(case[[1]])), case[[4]], label = case[[1]])
      label <- case[[5]]
      if (is.character(label)) {
        SetData(data.frame(R = label, PR = 1), "PR", 0)
        SetData(data.frame(S = label, PS = 1), "PS", 0)
      } else {
        SetData(data.frame(Y = label, PY = 1), "PY", 0)
      }
      CloseProject()
    }
  }
  # A value that no index set within the range set adds is refused, and the write adds none
  # of its labels. identifier, data, message (fixed text)
  refused <- list(
    list("E", data.frame(S = "x", R = "y"), "label y in Set R, in column 2 ('R') at row 1"),
    list("E", data.frame(S = c("x", "a"), R = c("b", "y")), "label y in Set R, in column 2 ('R') at row 2"),
    # q is added to Q, which does not lie within R.
    list("EQ", data.frame(S = "x", Q = "y", R = "y"), "label y in Set R, in column 3 ('R') at row 1"),
    # R lies not within S: what R gains, S does not.
    list("F", data.frame(R = "x", S = "x"), "label x in Set S, in column 2 ('S') at row 1"))
  for (road in engine_roads()) {
    for (case in refused) {
      open_model(project, road)
      before <- GetData(case[[1]])
      expect_error(SetData(case[[2]], case[[1]], 1), case[[3]], fixed = TRUE, label = case[[3]])
      expect_error(UpdateData(case[[2]], case[[1]], 1), case[[3]], fixed = TRUE, label = case[[3]])
      expect_identical(GetData(case[[1]]), before)
      for (label in c("x", "y"))
        expect_error(SetData(data.frame(R = label, PR = 1), "PR", 0), "Couldn't find set element",
                     label = label)
      CloseProject()
    }
  }
})

test_that("a refusal in mode 1 counts the rows whose values name labels that no set of the write takes", {
  skip_without_engine()
  project <- write_project(c(
    label_set("R", c("a", "b")),
    '{ "name": "S", "kind": "set", "subsetOf": "R", "elements": ["a"] }',
    label_set("Q", "q"),
    '{ "name": "Y", "kind": "set", "subsetOf": "Integers", "elements": [2020] }',
    '{ "name": "E", "kind": "parameter", "values": "element", "range": "R", "index": ["S"] }',
    '{ "name": "EQ", "kind": "parameter", "values": "element", "range": "R", "index": ["S", "Q"] }',
    '{ "name": "F", "kind": "parameter", "values": "element", "range": "S", "index": ["R"] }',
    '{ "name": "PY", "kind": "parameter", "index": ["Y"] }',
    '{ "name": "PR", "kind": "parameter", "index": ["R"] }'))
  # identifier, data, the refusal's end (fixed text), labels it must not have added to R
  cases <- list(
    # S lies within R: values wait for the labels S adds, and those it does not add count.
    list("E", data.frame(S = c("a", "a", "a"), R = c("y", "b", "z")),
         "label y in Set R, in column 2 ('R') at row 1; 2 of 3 rows have labels that their sets lack",
         c("y", "z")),
    list("E", data.frame(S = c("x", "a", "a", "w"), R = c("y", "x", "z", "w")),
         "label y in Set R, in column 2 ('R') at row 1; 2 of 4 rows have labels that their sets lack",
         c("x", "y", "z", "w")),
    list("EQ", data.frame(S = c("x", "a"), Q = c("n", "q"), R = c("y", "z")),
         "label y in Set R, in column 3 ('R') at row 1; 2 of 2 rows have labels that their sets lack",
         c("x", "y", "z")),
    # R lies not within S: no index label reaches the range set.
    list("F", data.frame(R = c("a", "b", "a"), S = c("x", "a", "y")),
         "label x in Set S, in column 2 ('S') at row 1; 2 of 3 rows have labels that their sets lack",
         c("x", "y")),
    list("F", data.frame(R = c("n", "a", "b"), S = c("a", "x", "y")),
         "label x in Set S, in column 2 ('S') at row 2; 2 of 3 rows have labels that their sets lack",
         c("n", "x", "y")))
  for (road in engine_roads()) {
    for (case in cases) {
      open_model(project, road)
      before <- GetData(case[[1]])
      for (write in list(SetData, UpdateData))
        expect_error(write(case[[2]], case[[1]], 1), case[[3]], fixed = TRUE, label = case[[3]])
      expect_identical(GetData(case[[1]]), before)
      for (label in case[[4]])
        expect_error(SetData(data.frame(R = label, PR = 1), "PR", 0), "Couldn't find set element",
                     label = label)
      CloseProject()
    }
    # Integers the engine will not take: what later rows hold is not counted, nor guessed.
    open_model(project, road)
    expect_error(SetData(data.frame(Y = c(2^30 + 100, 2^30 + 200), PY = 1), "PY", 1),
                 "the engine refused to add it: .*, in column 1 \\('Y'\\) at row 1$")
    expect_identical(nrow(GetData("PY")), 0L)
    CloseProject()
  }
})

test_that("element values that are nearly all distinct labels of a large range set each reach their own row", {
  labels <- sprintf("item-%05d", seq_len(20000))
  open_model(write_project(c(
    label_set("Items", labels),
    '{ "name": "Next", "kind": "parameter", "values": "element", "range": "Items", "index": ["Items"] }')))
  set.seed(5)
  from <- sample(labels)
  to <- sample(labels)
  frame <- function(values) data.frame(Items = from, Next = values)
  # The value column reads back named after the range set.
  stored <- function() setNames(sorted(GetData("Next")), c("Items", "Next"))
  # Distinct labels are looked up in batches of rows; an empty value, which clears its
  # element, and a label seen twice take the road of single rows.
  cases <- list("every value a distinct label" = to,
                "an empty value among them" = replace(to, 9000, ""),
                "a label repeated far apart" = replace(to, 19000, to[300]))
  for (case in names(cases)) {
    values <- cases[[case]]
    SetData(frame(values), "Next", 0)
    expect_identical(stored(), sorted(frame(values)[values != "", ]), info = case)
  }
  # A label the range set lacks, late in the column: refused with its row, nothing changed.
  before <- GetData("Next")
  unknown <- replace(to, 15000, "item-99999")
  expect_error(SetData(frame(unknown), "Next", 0),
               "Couldn't find set element with label item-99999 in Set Items.*row 15000")
  expect_identical(GetData("Next"), before)
  # In mode 1 the range set, which is also the index set, takes it.
  SetData(frame(unknown), "Next", 1)
  expect_identical(stored(), sorted(frame(unknown)))
  CloseProject()
})

test_that("a write in mode 1 adds many new integers in random order to an integer set and its subset, and no others", {
  open_model(write_project(c(
    '{ "name": "Years", "kind": "set", "subsetOf": "Integers", "elements": [2020, 2021] }',
    '{ "name": "Recent", "kind": "set", "subsetOf": "Years", "elements": [2021] }',
    '{ "name": "Load", "kind": "parameter", "storage": "int", "index": ["Years", "Recent"] }')))
  set.seed(11)
  # Known and new integers, negative ones among them, in random order; the subset's new
  # integers join its parent too.
  years <- sample(c(-3000:-1, 2020:6000))
  recent <- sample(c(2021L, 8000:9000), length(years), TRUE)
  df <- data.frame(Years = years, Recent = recent, Load = seq_along(years))
  SetData(df, "Load", 1)
  expect_identical(GetData("Load"), sorted(df))
  SetData(data.frame(Years = 9000L, Recent = 8000L, Load = 1L), "Load", 0)
  # Integers next to those added, and between them, were not added.
  for (absent in c(-3001L, 0L, 6001L, 7999L, 9001L))
    expect_error(SetData(data.frame(Years = absent, Recent = 2021L, Load = 1L), "Load", 0),
                 paste("Couldn't find set element with label", absent), fixed = TRUE)
  # An integer that no set can hold is refused at its row, as in row order.
  expect_error(SetData(data.frame(Years = c(-5000L, 1073741826L), Recent = 2021L, Load = 1L),
                       "Load", 1), "label 1073741826 .*row 2")
  CloseProject()
})

test_that("a caller's own as.character, as.data.frame and as.list do not replace base's in writes", {
  open_model()
  masks <- c("as.character", "as.data.frame", "as.list")
  for (name in masks)
    assign(name, function(x, ...) stop("the caller's own conversion ran"), envir = globalenv())
  on.exit(rm(list = masks, envir = globalenv()), add = TRUE)
  # A class's methods, defined where the caller defines functions, still decide its texts and
  # its frame.
  methods <- list(
    as.character.cityCode = function(x, ...) c("Paris", "Berlin")[unclass(x)],
    as.data.frame.vorpaTestMoney = function(x, ...) base::data.frame(v = unclass(x) * 100),
    as.data.frame.vorpaTestRows = function(x, ...) base::data.frame(Cities = "Paris", Flow = x$flow))
  for (name in names(methods)) assign(name, methods[[name]], envir = globalenv())
  on.exit(rm(list = names(methods), envir = globalenv()), add = TRUE)
  # identifier, data: what each reaches (as.data.frame, as.character of numbers, of a class,
  # as.list of an object), and what GetData then gives.
  cases <- list(
    list("Flow", list(Cities = c("Paris", "Berlin"), Flow = c(1, 2)),
         data.frame(Cities = c("Berlin", "Paris"), Flow = c(2, 1))),
    list("Motto", data.frame(Cities = c("Paris", "Berlin"), Motto = c(1.5, 2)),
         data.frame(Cities = c("Berlin", "Paris"), Motto = c("2", "1.5"))),
    list("Flow", data.frame(Cities = I(structure(2:1, class = "cityCode")), Flow = c(3, 4)),
         data.frame(Cities = c("Berlin", "Paris"), Flow = c(3, 4))),
    list("Motto", data.frame(Cities = "Paris", Motto = as.POSIXct("2024-01-02", tz = "UTC")),
         data.frame(Cities = "Paris", Motto = "2024-01-02")),
    list("Flow", structure(list(flow = 6), class = "vorpaTestRows"),
         data.frame(Cities = "Paris", Flow = 6)),
    list("Budget", 4.5, 4.5),
    list("Budget", structure(1.25, class = "vorpaTestMoney"), 125))
  for (write in list(SetData, UpdateData))
    for (case in cases) {
      if (case[[1]] == "Budget") {
        if (identical(write, UpdateData)) next
      } else {
        SetData(GetData(case[[1]])[0, ], case[[1]], 0)
      }
      write(case[[2]], case[[1]], 0)
      expect_identical(GetData(case[[1]]), case[[3]], label = case[[1]])
    }
  CloseProject()
})

test_that("a POSIXlt column is written as the POSIXct R makes of it, as texts and as labels", {
  open_model()
  # Local time, UTC, and a fraction of a second, which R does not show.
  times <- list(as.POSIXlt(c("2024-03-31 02:30:00", "2024-07-01 12:00:00")),
                as.POSIXlt(c("2020-01-01 10:00:00", "2021-05-05 00:00:00"), tz = "UTC"),
                as.POSIXlt(c(1.5, 86400), origin = "1970-01-01", tz = "UTC"))
  # data.frame() would make a POSIXct of a POSIXlt; a column assigned after keeps it.
  framed <- function(..., at) {
    frame <- data.frame(...)
    function(t) {
      frame[[at]] <- t
      frame
    }
  }
  # identifier, mode, the frame to write of the times
  cases <- list(
    list("Motto", 0, framed(Cities = c("Paris", "Berlin"), Motto = "", at = "Motto")),
    list("Flow", 1, framed(Cities = "", Flow = c(1, 2), at = "Cities")),
    list("Nearest", 1, framed(Cities = c("Paris", "Berlin"), Cities.1 = "", at = "Cities.1")))
  for (write in list(SetData, UpdateData))
    for (case in cases)
      for (t in times) {
        written <- function(data) {
          SetData(GetData(case[[1]])[0, ], case[[1]], 0)
          write(data, case[[1]], case[[2]])
          GetData(case[[1]])
        }
        as_ct <- written(case[[3]](as.POSIXct(t)))
        expect_identical(written(case[[3]](t)), as_ct, label = case[[1]])
        expect_true(format(t[1]) %in% unlist(as_ct), label = format(t[1]))
      }
  # A scalar too.
  SetData(as.POSIXlt("2024-01-02 03:04:05", tz = "UTC"), "Slogan", 0)
  expect_identical(GetData("Slogan"), "2024-01-02 03:04:05")
  CloseProject()
})
