# Frames of thousands of rows go through in chunks of rows, a column at a time: a fault deep in
# such a frame is reported with its own row and changes nothing, and every kind of value comes
# back as written, texts too long for the first buffer included.

rows <- 1000
bad_row <- 700

# A frame of `rows` rows of one tuple (the last row's value stays), with `cells` put into
# column `column` at the rows named by their names.
long_frame <- function(columns, column = NULL, cells = list()) {
  df <- as.data.frame(lapply(columns, rep_len, rows), stringsAsFactors = FALSE)
  for (row in names(cells)) df[[column]][as.integer(row)] <- cells[[row]]
  df
}

test_that("a fault deep in a long frame is reported with its row, and changes nothing", {
  open_model()
  before <- lapply(c(Spare = "Spare", Stock = "Stock", Open = "Open", Motto = "Motto"), GetData)
  spare <- list(Cities = "Paris", Years = 2020L, v = 1.5)
  stock <- list(Hubs = "Paris", Years = 2022L, Stock = 3L)
  at_bad_row <- function(value) setNames(list(value), bad_row)
  # identifier, data, mode, message (fixed text)
  cases <- list(
    list("Spare", long_frame(spare, "Cities", at_bad_row(NA)), 0,
         "Missing value (NA) in column 1 ('Cities') at row 700"),
    list("Spare", long_frame(spare, "Cities", at_bad_row("bad\xff")), 0,
         "Text \"bad\\xff\" in column 1 ('Cities') at row 700 cannot be read"),
    list("Spare", long_frame(spare, "Cities", list("700" = "Lima", "900" = "Quito")), 0,
         "label Lima in Set Cities, in column 1 ('Cities') at row 700; 2 of 1000 rows have labels that their sets lack"),
    list("Spare", long_frame(spare, "Years", at_bad_row(1999L)), 0,
         "label 1999 in Set Years, in column 2 ('Years') at row 700; 1 of 1000 rows have"),
    list("Stock", long_frame(stock, "Stock", at_bad_row(NA_integer_)), 0,
         "Missing value (NA) in column 3 ('Stock') at row 700"),
    list("Stock", long_frame(replace(stock, "Stock", 3), "Stock", at_bad_row(7.9)), 0,
         "Value 7.9 in column 3 ('Stock') at row 700 is not a whole number"),
    list("Stock", long_frame(stock, "Hubs", at_bad_row("Berlin")), 0,
         "label Berlin in Set Hubs, in column 1 ('Hubs') at row 700"),
    list("Open", long_frame(list(Cities = "Paris", Open = 1L), "Open", at_bad_row(2L)), 0,
         "Value 2 in column 2 ('Open') at row 700 does not fit binary identifier Open"),
    list("Motto", long_frame(list(Cities = "Paris", Motto = "m"), "Motto", at_bad_row(NA)), 0,
         "Missing value (NA) in column 2 ('Motto') at row 700"),
    # Mode 1: labels the set lacks, from a later chunk than the first, are not added when a
    # row after them is refused.
    list("Spare", long_frame(spare, "Cities", list("300" = "Lima", "900" = NA)), 1,
         "Missing value (NA) in column 1 ('Cities') at row 900"),
    list("Open", long_frame(list(Cities = c("Paris", "Quito"), Open = 1L), "Open", at_bad_row(2L)), 1,
         "Value 2 in column 2 ('Open') at row 700 does not fit binary identifier Open"))
  for (case in cases) {
    expect_error(SetData(case[[2]], case[[1]], case[[3]]), case[[4]], fixed = TRUE,
                 label = case[[4]])
    expect_error(UpdateData(case[[2]], case[[1]], case[[3]]), case[[4]], fixed = TRUE,
                 label = case[[4]])
  }
  for (name in names(before)) expect_identical(GetData(name), before[[name]], label = name)
  expect_labels_absent(cities = c("Lima", "Quito"), years = 1999L)

  # Accepted in mode 1, labels first met in a later chunk are added.
  SetData(long_frame(spare, "Cities", list("500" = "Lima")), "Spare", 1)
  expect_identical(GetData("Spare"),
                   data.frame(Cities = c("Paris", "Lima"), Years = 2020L, Spare = 1.5))
  CloseProject()
})

test_that("thousands of values of every kind come back as written, in any order", {
  labels <- sprintf("k%04d", 1:1500)
  numbers <- 1:1500 * 3L
  quoted <- function(x) paste(sprintf('"%s"', x), collapse = ", ")
  open_model(write_project(c(
    sprintf('{ "name": "K", "kind": "set", "elements": [%s] }', quoted(labels)),
    sprintf('{ "name": "N", "kind": "set", "subsetOf": "Integers", "elements": [%s] }',
            paste(numbers, collapse = ", ")),
    '{ "name": "Text", "kind": "parameter", "values": "string", "index": ["K"] }',
    '{ "name": "Next", "kind": "parameter", "values": "element", "range": "K", "index": ["K"] }',
    '{ "name": "Year", "kind": "parameter", "values": "element", "range": "N", "index": ["K"] }',
    '{ "name": "Load", "kind": "parameter", "storage": "int", "index": ["N", "K"] }',
    '{ "name": "Pick", "kind": "parameter", "storage": "binary", "index": ["K", "N"] }')))
  set.seed(3)
  shuffled <- function(df) df[sample.int(nrow(df)), , drop = FALSE]
  # Every seventh text is longer than the first buffer a read uses.
  texts <- ifelse(seq_along(labels) %% 7 == 0, strrep(paste0(labels, "-\u00e4 "), 40), labels)
  grid <- expand.grid(K = labels[1:40], N = numbers[1:100], stringsAsFactors = FALSE)
  frames <- list(
    Text = data.frame(K = labels, Text = texts),
    Next = data.frame(K = labels, K.1 = sample(labels)),
    Year = data.frame(K = labels, N = sample(numbers, length(labels), TRUE)),
    Load = data.frame(N = grid$N, K = grid$K, Load = sample.int(1e6, nrow(grid)) - 500000L),
    Pick = data.frame(K = grid$K, N = grid$N, Pick = 1L))
  for (name in names(frames)) {
    written <- frames[[name]]
    SetData(shuffled(written), name, 0)
    expect_identical(GetData(name), sorted(written), label = name)
    # Written again over itself: the copy of the replaced values holds them all.
    UpdateData(shuffled(written), name, 0)
    expect_identical(GetData(name), sorted(written), label = name)
  }
  CloseProject()
})

for (road in names(engine_roads())) {
  test_that(paste("factor columns write their level texts, and refuse cells without one by row, on the", road, "road"), {
    labels <- sprintf("k%04d", 1:1500)
    numbers <- 1:1500 * 3L
    quoted <- function(x) paste(sprintf('"%s"', x), collapse = ", ")
    open_model(engine = engine_roads()[[road]], project = write_project(c(
      sprintf('{ "name": "K", "kind": "set", "elements": [%s] }', quoted(labels)),
      sprintf('{ "name": "N", "kind": "set", "subsetOf": "Integers", "elements": [%s] }',
              paste(numbers, collapse = ", ")),
      '{ "name": "Load", "kind": "parameter", "index": ["N", "K"] }',
      '{ "name": "Next", "kind": "parameter", "values": "element", "range": "K", "index": ["K"] }',
      '{ "name": "Text", "kind": "parameter", "values": "string", "index": ["K"] }')))
    set.seed(4)
    grid <- expand.grid(N = numbers[1:60], K = labels[1:50], stringsAsFactors = FALSE)
    load <- data.frame(N = grid$N, K = grid$K, Load = seq_len(nrow(grid)) / 4)
    # Levels in another order than the set's, unused ones among them, a level whose text
    # repeats another's (structure() allows it), and rows in random order.
    as_factor <- function(x) factor(x, levels = sample(unique(c(x, "unused", labels[1:3]))))
    shuffled <- load[sample.int(nrow(load)), ]
    k <- as_factor(shuffled$K)
    codes <- as.integer(k)
    twin <- which(codes == 1L)[c(TRUE, FALSE)]
    doubled <- structure(replace(codes, twin, length(levels(k)) + 1L),
                         levels = c(levels(k), levels(k)[1]), class = "factor")
    frames <- list(
      list("Load", data.frame(N = factor(shuffled$N), K = k, Load = shuffled$Load), load),
      list("Load", data.frame(N = shuffled$N, K = doubled, Load = shuffled$Load), load),
      list("Next", data.frame(K = as_factor(labels), Next = as_factor(rev(labels))),
           data.frame(K = labels, K.1 = rev(labels))),
      list("Text", data.frame(K = labels, Text = as_factor(paste0(labels, "-\u00e4"))),
           data.frame(K = labels, Text = paste0(labels, "-\u00e4"))))
    for (case in frames) {
      SetData(case[[2]], case[[1]], 0)
      expect_identical(GetData(case[[1]]), sorted(case[[3]]), label = case[[1]])
    }
    # A cell without a level, deep in the frame, is refused with its row; nothing changes.
    before <- GetData("Load")
    cells <- list(
      list(replace(codes, 2500, NA), "Missing value (NA) in column 2 ('K') at row 2500"),
      list(replace(codes, 2600, 999L), "Missing value (NA) in column 2 ('K') at row 2600"),
      list(replace(codes, 2700, 0L), "Missing value (NA) in column 2 ('K') at row 2700"))
    for (cell in cells) {
      broken <- data.frame(N = shuffled$N, K = structure(cell[[1]], levels = levels(k), class = "factor"),
                           Load = shuffled$Load)
      expect_error(SetData(broken, "Load", 0), cell[[2]], fixed = TRUE)
      expect_error(UpdateData(broken, "Load", 0), cell[[2]], fixed = TRUE)
    }
    withNaLevel <- factor(replace(shuffled$K, 2800, NA), exclude = NULL)
    expect_error(SetData(data.frame(N = shuffled$N, K = withNaLevel, Load = 1), "Load", 0),
                 "Missing value (NA) in column 2 ('K') at row 2800", fixed = TRUE)
    # An integer set's level that is no integer is named at its first row.
    n <- factor(replace(as.character(shuffled$N), c(2900, 2950), "x9"))
    expect_error(SetData(data.frame(N = n, K = shuffled$K, Load = 1), "Load", 0),
                 "Label \"x9\" in column 1 ('N') at row 2900 is not an integer", fixed = TRUE)
    expect_identical(GetData("Load"), before)
    # Mode 1 adds a level's label the set lacks.
    SetData(data.frame(K = factor(c("k0001", "new")), Text = factor(c("a", "b"))), "Text", 1)
    expect_identical(GetData("Text"), data.frame(K = c("k0001", "new"), Text = c("a", "b")))
    CloseProject()
  })
}

for (road in names(engine_roads())) {
  test_that(paste("a column of distinct texts past its first rows comes back exact, and a bad cell deep in it changes nothing, on the", road, "road"), {
    # Past the rows on which a column is judged to hold distinct texts, whose texts then go
    # to the engine as R holds them, decoded in batches; texts R holds in another encoding,
    # missing or unreadable must still be converted, or refused with their row.
    n <- 6000
    labels <- sprintf("k%05d", seq_len(n))
    quoted <- function(x) paste(sprintf('"%s"', x), collapse = ", ")
    open_model(engine = engine_roads()[[road]], project = write_project(c(
      sprintf('{ "name": "K", "kind": "set", "elements": [%s] }', quoted(labels)),
      '{ "name": "Text", "kind": "parameter", "values": "string", "index": ["K"] }')))
    texts <- sprintf("t%05d", seq_len(n))
    wide <- c("\u00e9", "\u20ac", "\U0001F600", "\u4e2d")
    texts[seq(5000, n, by = 7)] <- paste0(texts[seq(5000, n, by = 7)], wide)
    texts[5100] <- strrep("long \u00e4 ", 40000)  # more than a batch of decoded texts alone
    written <- data.frame(K = labels, Text = texts)
    # Compared whole: a report of the differences in a text that long would take minutes.
    expect_written <- function() expect_true(identical(GetData("Text"), written))
    latin1 <- c(5300, 5301)
    given <- written
    given$Text[latin1] <- iconv(paste0("caf\u00e9", latin1), "UTF-8", "latin1")
    written$Text[latin1] <- paste0("caf\u00e9", latin1)
    expect_identical(Encoding(given$Text[latin1]), rep("latin1", 2))
    set.seed(5)
    SetData(given[sample.int(n), ], "Text", 0)
    expect_written()
    # Written again over itself: the copy of the replaced texts holds them all.
    UpdateData(given[sample.int(n), ], "Text", 0)
    expect_written()

    cases <- list(
      list(5500, NA, "Missing value (NA) in column 2 ('Text') at row 5500"),
      list(5600, "bad\xff", "Text \"bad\\xff\" in column 2 ('Text') at row 5600 cannot be read"))
    for (case in cases) {
      broken <- data.frame(K = labels, Text = paste0("new", texts))
      broken$Text[case[[1]]] <- case[[2]]
      expect_error(SetData(broken, "Text", 0), case[[3]], fixed = TRUE)
      expect_error(UpdateData(broken, "Text", 0), case[[3]], fixed = TRUE)
      expect_written()
    }
    CloseProject()
  })
}
