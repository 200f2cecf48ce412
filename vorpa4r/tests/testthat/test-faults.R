# Faults of the original design that must not come back.

test_that("a failed write leaves the identifier exactly as it was", {
  open_model()
  before <- GetData("Distance")
  rows <- data.frame(a = c("Paris", "Berlin", "Atlantis", "Amsterdam"),
                     b = c("Berlin", "Paris", "Paris", "Paris"), v = 1:4)
  expect_error(SetData(rows, "Distance", 0),
               "Couldn't find set element with label Atlantis in Set Cities", fixed = TRUE)
  expect_identical(GetData("Distance"), before)
  # A value that a binary parameter cannot take is found with the rest of the input.
  open_before <- GetData("Open")
  expect_error(SetData(data.frame(Cities = c("Paris", "Amsterdam"), Open = c(1L, 2L)), "Open", 0),
               "Value 2 in column 2 ('Open') at row 2 does not fit binary identifier Open, which takes 0 or 1",
               fixed = TRUE)
  expect_identical(GetData("Open"), open_before)
  # A range element missing from the range set.
  nearest <- GetData("Nearest")
  expect_error(SetData(data.frame(Cities = c("Berlin", "Paris"), x = c("Paris", "Nowhere")),
                       "Nearest", 0), "label Nowhere in Set Cities")
  expect_identical(GetData("Nearest"), nearest)
  CloseProject()
})

test_that("a value the engine refuses halfway through a write restores the old values", {
  open_model()
  # A text longer than the package's first buffer must come back whole too.
  SetData(data.frame(Cities = c("Paris", "Z\u00fcrich"), Motto = c("short", strrep("\u00e4 long motto ", 40))),
          "Motto", 0)
  cases <- list(
    list("Distance", data.frame(c = c("Paris", "Berlin", "Amsterdam"), d = "Paris", v = 1:3)),
    list("Motto", data.frame(Cities = c("Paris", "Berlin"), m = c("a", strrep("long ", 100)))),
    list("Nearest", data.frame(Cities = c("Paris", "Berlin"), n = c("Amsterdam", "Paris"))),
    list("Stock", data.frame(h = "Paris", Years = c(2020L, 2025L), s = 5:6)))
  for (case in cases) {
    before <- GetData(case[[1]])
    arm_engine_refusal(2)
    expect_error(SetData(case[[2]], case[[1]], 0), "vorpaerror 99: .*armed failure")
    expect_identical(GetData(case[[1]]), before, info = case[[1]])
  }
  # Into an identifier that held nothing: it holds nothing again.
  arm_engine_refusal(2)
  expect_error(SetData(data.frame(Cities = "Paris", Years = 2020L:2022L, v = 1), "Spare", 1),
               "armed failure")
  expect_equal(nrow(GetData("Spare")), 0)
  arm_engine_refusal(0)
  CloseProject()
})

# One value a call, the engine's 0 both ends the values and reports the failure; only the
# count of stored values tells them apart.
for (road in names(engine_roads())) {
  test_that(paste("an engine that fails partway through handing out values fails the read and the write, road", road), {
    skip_without_engine()
    engine <- engine_roads()[[road]]
    # More values than one batch of the engine's array functions, numbers and texts alike, so
    # that the failure comes after the first batch was read.
    a <- sprintf("a%03d", 1:100)
    b <- sprintf("b%03d", 1:100)
    open_model(write_project(c(
      sprintf('{ "name": "%s", "kind": "set", "elements": [%s] }', c("A", "B"),
              c(paste0('"', a, '"', collapse = ", "), paste0('"', b, '"', collapse = ", "))),
      '{ "name": "P", "kind": "parameter", "index": ["A", "B"] }',
      '{ "name": "T", "kind": "parameter", "values": "string", "index": ["A", "B"] }')),
               engine = engine)
    grid <- expand.grid(B = b, A = a, stringsAsFactors = FALSE)[2:1]
    SetData(transform(grid, P = seq_len(nrow(grid)) + 0.5), "P", 0)
    SetData(transform(grid, T = paste("text", seq_len(nrow(grid)))), "T", 0)
    # Read whole first: past the first batch, each value at its own tuple.
    expect_identical(GetData("P"), transform(grid, P = seq_len(nrow(grid)) + 0.5))
    expect_identical(GetData("T"), transform(grid, T = paste("text", seq_len(nrow(grid)))))
    start <- live_handles(engine)
    for (id in c("P", "T")) {
      before <- GetData(id)
      arm_engine_read_failure(2, engine)
      expect_error(GetData(id), "out of memory while reading values", info = id)
      # The copy of the values a write replaces is read too: without all of them, a write the
      # engine then refuses could not put them back.
      changed <- before
      changed[[3]] <- rev(changed[[3]])
      arm_engine_read_failure(2, engine)
      arm_engine_refusal(nrow(before) %/% 2, engine)
      expect_error(SetData(changed, id, 0), "out of memory while reading values", info = id)
      arm_engine_refusal(0, engine)
      expect_identical(GetData(id), before, info = id)
    }
    expect_equal(live_handles(engine), start)
    CloseProject()
  })
}

test_that("a missing integer is refused with its column and row", {
  open_model()
  before <- GetData("Stock")
  cases <- list(
    list(data.frame(Hubs = "Paris", Years = c(2020L, NA), Stock = 1:2), "column 2 \\('Years'\\) at row 2"),
    list(data.frame(Hubs = "Paris", When = c(2020, NA), Stock = 1:2), "column 2 \\('When'\\) at row 2"),
    list(data.frame(Hubs = "Paris", Years = 2020L, Stock = NA_integer_), "column 3 \\('Stock'\\) at row 1"))
  for (case in cases) {
    expect_error(SetData(case[[1]], "Stock", 1), paste("Missing value \\(NA\\) in", case[[2]]))
  }
  expect_identical(GetData("Stock"), before)
  expect_error(SetData(NA_integer_, "Count", 0), "Missing value \\(NA\\)")
  expect_identical(GetData("Count"), 7L)
  CloseProject()
})

test_that("scalar writes without a value fail and write nothing", {
  open_model()
  for (empty in list(numeric(), data.frame(), NULL, data.frame(v = numeric())))
    expect_error(SetData(empty, "Budget", 0), "Writing to a scalar identifier requires a value")
  expect_identical(GetData("Budget"), 3.5)
  CloseProject()
})

test_that("subsets and integer sets with gapped element numbers translate both ways", {
  open_model()
  # Ports = {Amsterdam (1), Paris (3)}; Hubs = {Paris (3), Zürich (4)}: adding a label of
  # the root set that lies below or between a subset's element numbers.
  SetData(data.frame(Ports = c("Berlin", "Paris", "Zürich"), Hubs = "Paris"), "Gateway", 1)
  expect_identical(GetData("Gateway"),
                   data.frame(Ports = c("Berlin", "Paris", "Zürich"), Hubs = "Paris"))
  SetData(data.frame(Hubs = c("Amsterdam", "Berlin", "Paris"), Rate = 1:3), "Rate", 1)
  expect_identical(GetData("Rate"),
                   data.frame(Hubs = c("Amsterdam", "Berlin", "Paris"), Rate = c(1, 2, 3)))
  # Integers far apart: far below, between and above the set's numbers.
  years <- c(-1000000L, 2021L, 2024L, 5000000L, 2025L)
  SetData(data.frame(Hubs = "Zürich", Years = years, Stock = seq_along(years)), "Stock", 1)
  expect_identical(sorted(GetData("Stock")),
                   sorted(data.frame(Hubs = "Zürich", Years = years, Stock = seq_along(years))))
  CloseProject()
})

test_that("long labels, names and texts are read whole", {
  skip_without_engine()
  long_label <- strrep("Küstenstadt-", 40)    # 480 characters
  long_name <- paste0("P", strrep("x", 299))  # 300 characters
  project <- write_project(c(
    sprintf('{ "name": "Towns", "kind": "set", "elements": ["A", "%s", "B"] }', long_label),
    sprintf('{ "name": "%s", "kind": "parameter", "index": ["Towns"], "data": [["B", 2], ["%s", 1]] }',
            long_name, long_label),
    '{ "name": "Notes", "kind": "parameter", "values": "string", "index": ["Towns"] }',
    '{ "name": "Note", "kind": "parameter", "values": "string" }'))
  open_model(project)
  read <- GetData(long_name)
  expect_identical(names(read), c("Towns", long_name))
  expect_identical(read$Towns, c(long_label, "B"))
  # Short, long, short: every text keeps its own length.
  notes <- c(A = "short", B = strrep("long text ", 100))
  notes[long_label] <- "x"
  SetData(data.frame(Towns = names(notes), Notes = unname(notes)), "Notes", 0)
  expect_identical(sorted(GetData("Notes")),
                   sorted(data.frame(Towns = names(notes), Notes = unname(notes))))
  SetData(strrep("é", 1000), "Note", 0)
  expect_identical(GetData("Note"), strrep("é", 1000))
  # A long label added in mode 1 is read back whole.
  added <- strrep("Neu", 150)
  SetData(data.frame(Towns = added, v = 5), long_name, 1)
  expect_identical(GetData(long_name), data.frame(Towns = added, v = 5, check.names = FALSE,
                                                  fix.empty.names = FALSE) |>
                     setNames(c("Towns", long_name)))
  CloseProject()
})

test_that("repeated reads and writes do not leak engine handles", {
  open_model()
  round <- function() {
    for (name in c("Distance", "Stock", "Nearest", "Gateway", "Founded", "Budget", "Slogan"))
      invisible(GetData(name))
    SetData(GetData("Distance"), "Distance", 0)
    SetData(GetData("Nearest"), "Nearest", 1)
    SetData(2, "Budget", 0)
    try(SetData(data.frame(a = "x", b = "y", c = 1), "Distance", 0), silent = TRUE)
    try(GetData("Cities"), silent = TRUE)
    try(GetData("Nothing"), silent = TRUE)
    try(GetData("nope"), silent = TRUE)
  }
  # The sets stay cached, each with its handle, from the first call that uses them.
  round()
  start <- live_handles()
  for (i in 1:5) round()
  expect_lte(live_handles(), start)
  CloseProject()
})

test_that("a large table round-trips exactly", {
  skip_without_engine()
  labels <- function(prefix, n) sprintf('"%s%03d"', prefix, seq_len(n))
  project <- write_project(c(
    sprintf('{ "name": "A", "kind": "set", "elements": [%s] }', paste(labels("a", 200), collapse = ",")),
    sprintf('{ "name": "B", "kind": "set", "elements": [%s] }', paste(labels("b", 250), collapse = ",")),
    '{ "name": "X", "kind": "parameter", "index": ["A", "B"] }',
    '{ "name": "T", "kind": "parameter", "values": "string", "index": ["A", "B"] }'))
  open_model(project)
  set.seed(3)
  frame <- data.frame(A = rep(sprintf("a%03d", 1:200), each = 250),
                      B = rep(sprintf("b%03d", 1:250), 200), X = runif(50000, 1, 2))
  SetData(frame, "X", 0)
  expect_identical(GetData("X"), frame)
  texts <- transform(frame[seq(1, 50000, by = 7), ], X = sprintf("text %.6f", X))
  names(texts)[3] <- "T"
  rownames(texts) <- NULL
  SetData(texts, "T", 0)
  expect_identical(GetData("T"), texts)
  CloseProject()
})

test_that("an interrupt during a write is acted on once the write is done", {
  skip_without_engine()
  # In a process of its own, which interrupts itself: R acts on a pending interrupt when a
  # garbage collection ends, and the conversion of numbers to labels calls back into R, here
  # into a class's conversion that leaves an interrupt pending and makes every allocation collect
  # (numbers with a fraction: whole ones are labels without R code).
  run <- run_fresh(c(
    fresh_session(),
    'invisible(GetData("Spare"))',
    'start <- handles()',
    'as.character.pinging <- function(x, ...) {',
    '  texts <- base::as.character(unclass(x), ...)',
    '  suspendInterrupts(tools::pskill(Sys.getpid(), tools::SIGINT))',
    '  gctorture(TRUE)',
    '  texts',
    '}',
    'rows <- data.frame(Cities = I(structure(c(101.5, 102.5), class = "pinging")), Years = 2020L,',
    '                   v = 1:2)',
    'for (write in list(SetData, UpdateData, SetData)) {',
    '  r <- tryCatch({ write(rows, "Spare", 1); for (i in 1:5000) NULL; "not interrupted" },',
    '                interrupt = function(e) "interrupted")',
    '  gctorture(FALSE)',
    '  cat(r, nrow(GetData("Spare")), handles() - start, "\\n")',
    '}',
    'rm(as.character.pinging)',
    'cat(tryCatch(SetData(data.frame(Cities = "Lima", Years = 2020L, v = 1), "Spare", 0),',
    '             error = function(e) "refused"), "\\n")'))
  expect_equal(run$status, 0L)
  # Each write is complete and then interrupted, or, where R acts on the interrupt while the
  # conversion's R code still runs, not written at all; no handle is left behind, and no set
  # stays open to unknown labels.
  expect_length(run$output, 4)
  expect_match(run$output[1:3], "^interrupted (0|2) 0 $")
  expect_equal(run$output[4], "refused ")
})

test_that("an interrupt that comes during a call is acted on as the call returns", {
  skip_without_engine()
  # A call holds interrupts, and R checked for one that came meanwhile only at its next check,
  # up to a thousand evaluations later: a script that wrote in a loop ran on for a second and
  # more after the modeller's stop. In a process of its own, whose label conversion (R code
  # the write runs) leaves an interrupt pending.
  run <- run_fresh(c(
    fresh_session(),
    'as.character.pinging <- function(x, ...) {',
    '  suspendInterrupts(tools::pskill(Sys.getpid(), tools::SIGINT))',
    '  base::as.character(unclass(x), ...)',
    '}',
    'rows <- data.frame(Cities = I(structure(c(101.5, 102.5), class = "pinging")), Years = 2020L,',
    '                   v = 1:2)',
    'for (write in list(SetData, UpdateData)) {',
    '  n <- 0',
    '  r <- tryCatch({ write(rows, "Spare", 1); n <- n + 1; "ran on" },',
    '                interrupt = function(e) "interrupted")',
    '  cat(r, n, nrow(GetData("Spare")), "\\n")',
    '}'))
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  # Written, then interrupted before the next statement.
  expect_equal(run$output, rep("interrupted 0 2 ", 2))
})

test_that("R code that a write runs for its caller can be interrupted", {
  skip_without_engine()
  # A conversion that never ends, in a process that interrupts itself: held interrupts would
  # leave it running for ever.
  run <- run_fresh(c(
    fresh_session(),
    'before <- GetData("Open")',
    'start <- handles()',
    'as.character.endless <- function(x, ...) {',
    '  tools::pskill(Sys.getpid(), tools::SIGINT)',
    '  for (i in 1:2e8) NULL',
    '  "never interrupted"',
    '}',
    'cities <- I(structure(c(1, 2), class = "endless"))',
    'for (write in list(SetData, UpdateData)) {',
    '  r <- tryCatch(write(data.frame(Cities = cities, Open = 1L), "Open", 1),',
    '                interrupt = function(e) "interrupted")',
    '  cat(r, identical(GetData("Open"), before), handles() - start, "\\n")',
    '}',
    # Data that is not a data frame yet, for an identifier and for a scalar; and data whose
    # conversion gives what needs converting again.
    'as.data.frame.endless <- function(x, ...) as.character.endless(x)',
    'as.data.frame.twice <- function(x, ...) structure(list(1), class = "endless")',
    'for (class in c("endless", "twice")) for (name in c("Open", "Budget")) {',
    '  old <- GetData(name)',
    '  r <- tryCatch(SetData(structure(list(1), class = class), name, 0),',
    '                interrupt = function(e) "interrupted")',
    '  cat(r, identical(GetData(name), old), handles() - start, "\\n")',
    '}'))
  expect_equal(run$status, 0L)
  expect_equal(run$output, rep("interrupted TRUE 0 ", 6))
})

test_that("R code that a data call runs may not close or replace the project under it", {
  skip_without_engine()
  # The write's handles belong to the project open when it began: closing that project, or
  # loading the engine again, from a class's method would leave the write to finish on
  # handles of a closed project. Such calls are refused, and the write completes.
  other <- write_project(c(label_set("Cities", c("Zürich", "Oslo", "Paris", "Amsterdam")),
                           '{ "name": "Motto", "kind": "parameter", "values": "string", "index": ["Cities"], "data": [["Oslo", "Other"]] }'))
  run <- run_fresh(c(
    fresh_session(),
    sprintf('other <- "%s"', normalizePath(other)),
    'engine <- Sys.getenv("VORPA4R_ENGINE")',
    'inner <- list(',
    '  close = function() CloseProject(),',
    '  open = function() OpenProject(other),',
    '  closeAndOpen = function() c(CloseProject(), OpenProject(other)),',
    '  load = function() LoadVorpa(engine),',
    '  loadAndOpen = function() LoadVorpaAndOpenProject(engine, other))',
    'as.character.reentrant <- function(x, ...) {',
    '  answer <<- withCallingHandlers(inner[[case]](), warning = function(w) {',
    '    said <<- conditionMessage(w); invokeRestart("muffleWarning") })',
    '  c("Paris", "Amsterdam")[unclass(x)]',
    '}',
    'frame <- data.frame(Cities = 1:2, Motto = c("p", "a"))',
    'class(frame$Cities) <- "reentrant"',
    'expected <- data.frame(Cities = c("Amsterdam", "Paris"), Motto = c("a", "p"))',
    'for (case in names(inner)) for (write in c("SetData", "UpdateData")) {',
    '  said <- ""',
    '  SetData(data.frame(Cities = "Paris", Motto = "old"), "Motto", 0)',
    '  r <- tryCatch({ get(write)(frame, "Motto", 0); "written" },',
    '                error = function(e) conditionMessage(e))',
    '  cat(case, write, r, any(answer), grepl(paste0("while ", write, " of identifier Motto"), said),',
    '      identical(GetData("Motto"), expected), "\n")',
    '}',
    # A read runs R code too: the handlers of its warning.
    'SetData(data.frame(h = "Paris", Years = 2020, Stock = -2147483648), "Stock", 0)',
    'read <- withCallingHandlers(GetData("Stock"), warning = function(w) {',
    '  answer <<- suppressWarnings(CloseProject()); invokeRestart("muffleWarning") })',
    'cat("read", answer, identical(read$Stock, -2147483648), identical(suppressWarnings(GetData("Stock")), read), "\n")',
    'cat(nrow(GetData("Distance")), CloseProject(), "\n")'))
  expect_equal(run$status, 0L)
  cases <- c("close", "open", "closeAndOpen", "load", "loadAndOpen")
  # Refused lifecycle calls also print why on standard output.
  expect_equal(grep("cannot run while", run$output, invert = TRUE, value = TRUE),
               c(paste(rep(cases, each = 2), c("SetData", "UpdateData"), "written FALSE TRUE TRUE "),
                 "read FALSE TRUE TRUE ", "3 TRUE "))
})

test_that("a read that R finds no memory for leaves no handle behind", {
  skip_without_engine()
  project <- write_project(c(
    sprintf('{ "name": "A", "kind": "set", "elements": [%s] }',
            paste0('"a', 1:250, '"', collapse = ", ")),
    sprintf('{ "name": "B", "kind": "set", "elements": [%s] }',
            paste0('"b', 1:1000, '"', collapse = ", ")),
    '{ "name": "X", "kind": "parameter", "index": ["A", "B"] }'))
  # R's vector memory is capped; ballast grows until reads of the result fail, then until it
  # cannot grow.
  run <- run_fresh(c(
    fresh_session(project),
    'SetData(expand.grid(B = paste0("b", 1:1000), A = paste0("a", 1:250))[2:1] |> transform(X = 1.5), "X", 0)',
    'invisible(gc()); start <- handles(); failed <- 0; ballast <- list()',
    'repeat {',
    '  r <- tryCatch({ g <- GetData("X"); rm(g); "read" }, error = conditionMessage)',
    '  if (r != "read") failed <- failed + 1',
    '  b <- tryCatch(numeric(2^15), error = function(e) NULL)',
    '  if (is.null(b)) break',
    '  ballast[[length(ballast) + 1]] <- b',
    '}',
    'cat(failed > 0, handles() - start, "\\n")'),
    env = "R_MAX_VSIZE=80M")
  expect_equal(run$status, 0L)
  expect_equal(tail(run$output, 1), "TRUE 0 ")
})

test_that("a read whose strings R finds no memory for leaves no handle behind", {
  skip_without_engine()
  # Long labels and texts: most of a read's memory goes to the R strings it makes, of the
  # labels of an index position as they come and of a few thousand texts at its end, where
  # R's failure to make one was a jump past the read's frames and its identifier's handle.
  keys <- sprintf("k%04d%s", 1:2000, strrep("x", 5000))
  project <- write_project(c(
    label_set("K", keys),
    '{ "name": "Key", "kind": "parameter", "index": ["K"] }',
    '{ "name": "Text", "kind": "parameter", "values": "string", "index": ["K"] }'))
  run <- run_fresh(c(
    fresh_session(project),
    'keys <- sprintf("k%04d%s", 1:2000, strrep("x", 5000))',
    'SetData(data.frame(K = keys, Key = 1.5), "Key", 0)',
    'SetData(data.frame(K = keys, Text = paste0(seq_along(keys), strrep("t", 20000))), "Text", 0)',
    # Strings R holds already are not made again.
    'rm(keys)',
    'for (id in c("Key", "Text")) {',
    '  invisible(gc()); start <- handles(); failed <- 0; ballast <- list()',
    '  repeat {',
    '    r <- tryCatch({ g <- GetData(id); rm(g); "read" }, error = conditionMessage)',
    '    if (r != "read") failed <- failed + 1',
    '    b <- tryCatch(numeric(2^17), error = function(e) NULL)',
    '    if (is.null(b)) break',
    '    ballast[[length(ballast) + 1]] <- b',
    '  }',
    '  rm(ballast)',
    '  cat(id, failed > 0, handles() - start, "\\n")',
    '}'),
    env = "R_MAX_VSIZE=80M")
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  expect_equal(tail(run$output, 2), c("Key TRUE 0 ", "Text TRUE 0 "))
})

test_that("strings read are made from R's methods also when the process has no memory left", {
  skip_without_engine()
  # R makes a read's strings as they are first used, from C, where a C++ exception would end
  # the process. Each way of touching a vector of strings waiting to be made is tried with
  # the address space used up (a cap, and ballast down to 64 kB pieces): R may fail to
  # make a string, with an R error, and the vector then still holds the values read. Where
  # R's methods made the first string's record of made strings then, the process ended.
  a <- sprintf("a%04d", 1:1024)
  b <- sprintf("b%04d", 1:1024)
  project <- write_project(c(label_set("A", a), label_set("B", b),
                             '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["A", "B"] }'))
  touches <- c(element = "x[[1]]", assign = 'x[2] <- "changed"', whole = "unique(x)")
  run <- run_fresh(c(
    fresh_session(project),
    'a <- sprintf("a%04d", 1:1024); b <- sprintf("b%04d", 1:1024); notes <- paste0("n", seq_len(2^20))',
    'g <- expand.grid(B = b, A = a, stringsAsFactors = FALSE)[2:1]; g$Note <- notes',
    'SetData(g, "Note", 0); rm(g); invisible(gc())',
    paste("touches <-", paste(deparse(touches), collapse = "")),
    'for (touch in names(touches)) {',
    '  x <- GetData("Note")$Note',
    '  ballast <- list()',
    '  for (size in 2^c(20, 17, 13)) repeat {',
    '    piece <- tryCatch(numeric(size), error = function(e) NULL)',
    '    if (is.null(piece)) break',
    '    ballast[[length(ballast) + 1]] <- piece',
    '  }',
    '  tryCatch(eval(str2lang(touches[[touch]])), error = function(e) NULL)',
    '  ballast <- piece <- NULL; invisible(gc())',
    '  cat(touch, identical(x[-2], notes[-2]), "\\n")',
    '}'),
    address_space_kb = 6e5)
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  expect_equal(tail(run$output, 3), paste(names(touches), "TRUE "))
})

test_that("a write that runs out of memory says so and changes nothing", {
  skip_without_engine()
  project <- write_project(c(
    '{ "name": "Years", "kind": "set", "subsetOf": "Integers", "elements": [1, 2, 3] }',
    '{ "name": "P", "kind": "parameter", "index": ["Years"], "storage": "int" }'))
  # Compact sequences: R holds 1.5 x 10^9 rows in no memory, the write needs gigabytes.
  run <- run_fresh(c(
    fresh_session(project),
    'SetData(data.frame(Years = 1:3, P = 4:6), "P", 0); start <- handles()',
    'huge <- data.frame(Years = seq_len(1.5e9), P = seq_len(1.5e9))',
    'for (write in c("SetData", "UpdateData")) for (mode in 0:1)',
    '  cat(tryCatch({ get(write)(huge, "P", mode); "written" }, error = conditionMessage), "\\n")',
    'cat(identical(GetData("P"), data.frame(Years = 1:3, P = 4:6)), handles() - start, "\\n")'),
    address_space_kb = 3e6)
  expect_equal(run$status, 0L)
  expect_equal(tail(run$output, 5),
               c(rep("Not enough memory to write identifier P ", 4), "TRUE 0 "))
})

test_that("a write whose columns R cannot expand into memory leaves no handle behind", {
  skip_without_engine()
  project <- write_project(c(
    '{ "name": "Y", "kind": "set", "subsetOf": "Integers", "elements": [1, 2, 3] }',
    '{ "name": "P", "kind": "parameter", "index": ["Y"] }',
    '{ "name": "S", "kind": "parameter", "storage": "int", "index": ["Y"] }',
    '{ "name": "T", "kind": "parameter", "values": "string", "index": ["Y"] }',
    '{ "name": "F", "kind": "parameter", "values": "element", "range": "Y", "data": 2 }'))
  # Columns R holds in no memory (compact sequences, a wrapper that attr<- puts around one,
  # R's texts of numbers made when asked) get it when the write first reads them; under a cap
  # on R's vector memory that fails with an R error, which jumped past the write's frames and
  # kept its identifier's handle.
  run <- run_fresh(c(
    fresh_session(project),
    'm <- 4e7',
    'frame <- function(a, b, names) structure(setNames(list(a, b), names), class = "data.frame",',
    '                                         row.names = c(NA, -length(a)))',
    'wrapped <- function(x) { y <- x; attr(y, "note") <- "kept"; y }',
    'cases <- list(',
    '  list("integer labels", "P", function() frame(seq_len(m), as.numeric(seq_len(m)), c("Y", "P"))),',
    '  list("double labels", "P", function() frame(as.numeric(seq_len(m)), as.numeric(seq_len(m)), c("Y", "P"))),',
    '  list("int values", "S", function() frame(seq_len(m), seq_len(m), c("Y", "S"))),',
    '  list("wrapped labels", "P", function() frame(wrapped(seq_len(m)), as.numeric(seq_len(m)), c("Y", "P"))),',
    '  list("texts of numbers", "T", function() frame(seq_len(m), seq_len(m), c("Y", "T"))),',
    '  list("scalar", "F", function() wrapped(seq_len(m))))',
    'SetData(data.frame(Y = 1:3, P = 1.5), "P", 0); SetData(data.frame(Y = 1:3, S = 2L), "S", 0)',
    'SetData(data.frame(Y = 1:3, T = "x"), "T", 0); before <- lapply(c("P", "S", "T", "F"), GetData)',
    'start <- handles()',
    'for (case in cases) for (write in c("SetData", "UpdateData")) {',
    '  r <- tryCatch({ get(write)(case[[3]](), case[[2]], 1); "written" }, error = conditionMessage)',
    '  cat(case[[1]], write, r, handles() - start, "\\n")',
    '}',
    'cat(identical(lapply(c("P", "S", "T", "F"), GetData), before), "\\n")'),
    env = "R_MAX_VSIZE=100M")
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  cases <- c("integer labels", "double labels", "int values", "wrapped labels", "texts of numbers",
             "scalar")
  expect_equal(tail(run$output, 13),
               c(paste(rep(cases, each = 2), c("SetData", "UpdateData"),
                       "vector memory exhausted (limit reached?) 0 "), "TRUE "))
})

test_that("a scalar is written from the first value of a long vector without converting the rest", {
  skip_without_engine()
  project <- write_project(c(
    '{ "name": "Y", "kind": "set", "subsetOf": "Integers", "elements": [1, 2, 3] }',
    '{ "name": "F", "kind": "parameter", "values": "element", "range": "Y", "data": 2 }',
    '{ "name": "B", "kind": "parameter", "data": 2.5 }',
    '{ "name": "N", "kind": "parameter", "storage": "int", "data": 4 }',
    '{ "name": "S", "kind": "parameter", "values": "string", "data": "old" }'))
  # Each long vector, expanded or converted whole, needs more than the cap on R's vector
  # memory; only its first value is written.
  run <- run_fresh(c(
    fresh_session(project),
    'm <- 4e7',
    'cases <- list(',
    '  list("F", function() seq_len(m)),',
    '  list("B", function() seq_len(3e9)),',
    '  list("B", function() data.frame(v = 2:(m + 1))),',
    '  list("N", function() 3:(m + 2)),',
    '  list("S", function() as.character(seq_len(m))),',
    '  list("F", function() as.character(3:m)))',
    'SetData(3L, "F", 0)',
    'start <- handles()',
    'for (case in cases) {',
    '  r <- tryCatch({ SetData(case[[2]](), case[[1]], 0); format(GetData(case[[1]])) },',
    '                error = conditionMessage)',
    '  cat(case[[1]], r, "\\n")',
    '}',
    'cat(handles() - start, "\\n")'),
    env = "R_MAX_VSIZE=100M")
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  expect_equal(tail(run$output, 7), c("F 1 ", "B 1 ", "B 2 ", "N 3 ", "S 1 ", "F 3 ", "0 "))
})

test_that("a forked process may read the model but not write to a copy of it", {
  skip_on_os("windows")
  open_model()
  before <- GetData("Distance")
  doubled <- transform(before, Distance = Distance * 2)
  in_child <- function(expr) parallel::mccollect(parallel::mcparallel(
    tryCatch(expr, error = function(e) paste("error:", conditionMessage(e)))))[[1]]
  expect_identical(in_child(GetData("Distance")), before)
  refusal <- "error: Data cannot be written from process [0-9]+, forked from process [0-9]+ where the engine holds the model"
  expect_match(in_child(SetData(doubled, "Distance", 0)), refusal)
  expect_match(in_child(UpdateData(doubled[1, ], "Distance", 0)), refusal)
  expect_match(in_child(SetData(4.5, "Budget", 0)), refusal)
  expect_identical(GetData("Distance"), before)
  # A process that opens the project itself owns its copy.
  expect_identical(in_child({
    CloseProject()
    OpenProject(fixture())
    SetData(doubled, "Distance", 0)
    GetData("Distance")$Distance
  }), doubled$Distance)
  expect_identical(GetData("Distance"), before)
  CloseProject()
})
