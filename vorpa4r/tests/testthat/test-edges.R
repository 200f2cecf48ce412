# The edges of the value domain: empty sets, "no element", the whole int range, and why the
# engine refuses a label.

edges_project <- function() {
  write_project(c(
    '{ "name": "Cities", "kind": "set" }',
    '{ "name": "Towns", "kind": "set", "subsetOf": "Cities", "elements": [] }',
    '{ "name": "Years", "kind": "set", "subsetOf": "Integers" }',
    '{ "name": "F", "kind": "parameter", "index": ["Cities"] }',
    '{ "name": "G", "kind": "parameter", "storage": "int", "index": ["Towns", "Years"] }',
    '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["Years"] }',
    '{ "name": "Twin", "kind": "parameter", "values": "element", "range": "Towns", "index": ["Towns"] }'))
}

test_that("identifiers over empty sets read as empty frames and fill their sets in mode 1", {
  open_model(edges_project())
  expected <- list(
    F = data.frame(Cities = character(), F = numeric()),
    G = data.frame(Towns = character(), Years = integer(), G = integer()),
    Note = data.frame(Years = integer(), Note = character()),
    Twin = data.frame(Towns = character(), Towns.1 = character()))
  for (name in names(expected)) expect_identical(GetData(name), expected[[name]], label = name)

  # Mode 0 refuses labels the empty sets lack, and writes nothing.
  expect_error(SetData(data.frame(Cities = c("a", "b"), F = 1:2), "F", 0),
               "Couldn't find set element with label a in Set Cities", fixed = TRUE)
  expect_error(SetData(data.frame(Years = 2024L, Note = "x"), "Note", 0),
               "Couldn't find set element with label 2024 in Set Years", fixed = TRUE)
  expect_identical(GetData("F"), expected$F)

  written <- list(
    F = data.frame(Cities = c("a", "b"), F = c(1, 2)),
    G = data.frame(Towns = c("t1", "t2"), Years = c(2030L, -7L), G = c(5L, 6L)),
    Note = data.frame(Years = 1990L, Note = "first"),
    Twin = data.frame(Towns = c("t2", "t3"), Towns.1 = c("t3", "t1")))
  for (name in names(written)) {
    SetData(written[[name]], name, 1)
    expect_identical(sorted(GetData(name)), sorted(written[[name]]), label = name)
  }
  # Labels added through the subset reached its superset; the integer set holds its years.
  SetData(data.frame(Cities = c("t1", "t3"), F = 3:4), "F", 0)
  expect_identical(GetData("F"), data.frame(Cities = c("t1", "t3"), F = c(3, 4)))
  SetData(data.frame(Years = c(-7L, 1990L, 2030L), Note = c("a", "b", "c")), "Note", 0)
  expect_identical(nrow(GetData("Note")), 3L)
  CloseProject()
})

test_that("\"\" writes no element, as an element-valued identifier without one reads", {
  open_model()
  SetData("", "Capital", 0)
  expect_identical(GetData("Capital"), "")
  SetData("Berlin", "Capital", 0)
  expect_identical(GetData("Capital"), "Berlin")
  SetData(data.frame(x = ""), "Capital", 0)
  expect_identical(GetData("Capital"), "")
  # In a value column: the row is cleared, the others written.
  SetData(data.frame(Cities = c("Paris", "Berlin"), n = c("", "Amsterdam")), "Nearest", 0)
  expect_identical(GetData("Nearest"), data.frame(Cities = "Berlin", Cities.1 = "Amsterdam"))
  SetData(data.frame(Cities = "Amsterdam", h = ""), "Route", 1)
  expect_identical(nrow(GetData("Route")), 0L)
  # A label column still needs a label.
  expect_error(SetData(data.frame(Cities = "", n = "Paris"), "Nearest", 0),
               "Couldn't find set element with label  in Set Cities", fixed = TRUE)
  expect_identical(GetData("Nearest"), data.frame(Cities = "Berlin", Cities.1 = "Amsterdam"))
  CloseProject()
})

test_that("mode 1 passes on the engine's reason for refusing a label", {
  open_model()
  before <- GetData("Stock")
  cases <- list(
    list(data.frame(Hubs = "Paris", Years = 1073741826L, Stock = 1L), "Stock",
         "label 1073741826 in Set Years, and the engine refused to add it: vorpaerror [0-9]+: label '1073741826' is outside the integers -1073741821 to 1073741825 that set 'Years' can hold"),
    list(data.frame(Hubs = "Paris", Years = -2147483647L, Stock = 1L), "Stock",
         "label -2147483647 in Set Years, and the engine refused to add it: .*outside the integers"),
    list(data.frame(Cities = "", Rate = 1), "lib::Rate",
         "label  in Set Cities, and the engine refused to add it: .*empty label cannot be added to set 'Cities'"))
  for (case in cases) expect_error(SetData(case[[1]], case[[2]], 1), case[[3]])
  expect_identical(GetData("Stock"), before)
  expect_identical(GetData("lib::Rate"), data.frame(Cities = "Paris", Rate = 0.25))
  CloseProject()
})

test_that("-2147483648 in int storage reads as a double with a warning and writes back", {
  open_model(write_project(c(
    '{ "name": "S", "kind": "set", "elements": ["a", "b"] }',
    '{ "name": "lib::N", "kind": "parameter", "storage": "int", "index": ["S"], "data": [["a", -2147483648], ["b", 2147483647]] }',
    '{ "name": "M", "kind": "parameter", "storage": "int", "index": ["S"], "data": [["a", -2147483647]] }',
    '{ "name": "K", "kind": "parameter", "storage": "int", "data": -2147483648 }')))
  expect_warning(n <- GetData("lib::N"),
                 "Identifier lib::N holds -2147483648, which is NA among R's integers: its values are returned as double",
                 fixed = TRUE)
  expect_identical(n, data.frame(S = c("a", "b"), N = c(-2147483648, 2147483647)))
  expect_warning(k <- GetData("K"), "Identifier K holds -2147483648", fixed = TRUE)
  expect_identical(k, -2147483648)
  # Every other int stays an integer, without a warning.
  expect_silent(m <- GetData("M"))
  expect_identical(m, data.frame(S = "a", M = -2147483647L))

  # Written back, the doubles are the ints they were; R's NA is still refused.
  SetData(n, "lib::N", 0)
  SetData(k, "K", 0)
  expect_identical(suppressWarnings(GetData("lib::N")), n)
  expect_identical(suppressWarnings(GetData("K")), k)
  expect_error(SetData(data.frame(S = "a", N = NA_real_), "lib::N", 0), "Missing value \\(NA\\)")
  expect_identical(suppressWarnings(GetData("lib::N")), n)

  # A caller that turns warnings into errors gets the error, and nothing is left behind.
  start <- live_handles()
  for (i in 1:3) {
    old <- options(warn = 2)
    failure <- tryCatch(GetData("lib::N"), error = conditionMessage)
    options(old)
    expect_match(failure, "holds -2147483648")
    expect_error(tryCatch(GetData("K"), warning = function(w) stop(conditionMessage(w))),
                 "Identifier K")
  }
  expect_lte(live_handles(), start)
  CloseProject()
})

test_that("where elements are integers, NA is no element, as such a value reads", {
  open_model(write_project(c(
    '{ "name": "Years", "kind": "set", "subsetOf": "Integers", "elements": [2020, 2021] }',
    '{ "name": "S", "kind": "set", "elements": ["a", "b"] }',
    '{ "name": "First", "kind": "parameter", "values": "element", "range": "Years" }',
    '{ "name": "Start", "kind": "parameter", "values": "element", "range": "Years", "index": ["S"], "data": [["a", 2020], ["b", 2021]] }')))
  expect_identical(GetData("First"), NA_integer_)
  for (missing in list(NA_integer_, NA, NA_real_, data.frame(v = NA_integer_))) {
    SetData(2021L, "First", 0)
    expect_identical(GetData("First"), 2021L)
    SetData(missing, "First", 0)
    expect_identical(GetData("First"), NA_integer_)
  }
  SetData(data.frame(S = c("a", "b"), Years = c(NA, 2020L)), "Start", 0)
  expect_identical(GetData("Start"), data.frame(S = "b", Years = 2020L))
  # -2147483648 is an integer no set holds, not a missing value; a label column needs a label.
  expect_error(SetData(-2147483648, "First", 0),
               "Couldn't find set element with label -2147483648 in Set Years", fixed = TRUE)
  expect_error(SetData(data.frame(S = NA_character_, Years = 2020L), "Start", 0),
               "Missing value \\(NA\\)")
  expect_identical(GetData("Start"), data.frame(S = "b", Years = 2020L))
  CloseProject()
})
