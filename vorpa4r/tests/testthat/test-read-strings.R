# A read of many string values hands R a vector whose strings are made when first used. Every
# way R touches a vector must see the values written, and the vector must outlive the
# package's library and the engine.

strings_model <- function(n = 6000, engine = engine_path()) {
  labels <- sprintf("k%05d", seq_len(n))
  open_model(engine = engine, project = write_project(c(
    sprintf('{ "name": "K", "kind": "set", "elements": [%s] }',
            paste(sprintf('"%s"', labels), collapse = ", ")),
    '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["K"] }',
    '{ "name": "Headline", "kind": "parameter", "values": "string", "data": "old" }')))
  set.seed(3)
  # Non-ASCII, empty (not stored: the engine's default) and long texts among plain ones.
  notes <- paste0(sample(c("a", "\u00e9t\u00e9", "\u6771\u4eac", "\U0001F600"), n, TRUE),
                  seq_len(n))
  notes[c(10, 20)] <- c(strrep("x", 5000), "\u00c5rhus")
  SetData(data.frame(K = labels, Note = notes), "Note", 0)
  data.frame(K = labels, Note = notes)
}

test_that("strings read in bulk are the values written, however R touches them", {
  written <- strings_model()
  cases <- list(
    element = function(x) x[c(1, 10, 20, 6000)],
    whole = function(x) x,
    compare = function(x) x == written$Note,
    sort = function(x) sort(x, method = "radix"),
    match = function(x) match(rev(written$Note), x),
    encoding = function(x) Encoding(x[c(1, 20)]),
    paste = function(x) paste0(x, "!"),
    serialize = function(x) unserialize(serialize(x, NULL)),
    assign = function(x) { x[2] <- NA; x[3] <- "new"; x },
    shared = function(x) { y <- x; y[5] <- "changed"; z <- y; z[6] <- NA; list(x, y, z) })
  for (name in names(cases)) {
    read <- GetData("Note")
    expect_identical(read$K, written$K)
    expect_identical(cases[[name]](read$Note), cases[[name]](written$Note), label = name)
  }
  CloseProject()
})

for (road in names(engine_roads())) {
  test_that(paste("strings read are written back as they stand, changed or not, on the", road, "road"), {
    written <- strings_model(engine = engine_roads()[[road]])
    read <- GetData("Note")
    SetData(read, "Note", 0)
    expect_identical(GetData("Note"), written)
    UpdateData(GetData("Note"), "Note", 0)
    expect_identical(GetData("Note"), written)
    # Some strings made, some replaced in place, the rest still waiting.
    read <- GetData("Note")
    invisible(read$Note[1:100])
    read$Note[c(7, 5000)] <- c("seven", "\u00fcber")
    SetData(read, "Note", 0)
    expect_identical(GetData("Note")$Note[c(6, 7, 8, 5000)],
                     c(written$Note[6], "seven", written$Note[8], "\u00fcber"))
    # A missing string is refused with its row, and the old values stay.
    before <- GetData("Note")
    read$Note[4321] <- NA
    expect_error(SetData(read, "Note", 0), "row 4321", fixed = TRUE)
    expect_identical(GetData("Note"), before)
    # A scalar takes the first of them, a text still waiting as the read left it.
    SetData(GetData("Note")["Note"], "Headline", 0)
    expect_identical(GetData("Headline"), written$Note[1])
    # Texts read as values serve as labels of a set.
    SetData(data.frame(K = written$K, Note = rev(written$K)), "Note", 0)
    labels <- GetData("Note")$Note
    SetData(data.frame(K = labels, Note = written$K), "Note", 0)
    expect_identical(GetData("Note"), data.frame(K = written$K, Note = rev(written$K)))
    CloseProject()
  })
}

for (road in names(engine_roads())) {
  test_that(paste("texts longer than the read's buffers come back whole and in order on the", road, "road"), {
    # A read's text buffers grow to the longest text so far, batch by batch; the texts at and
    # around every size they take, and past the largest, are read whole wherever they fall.
    sizes <- c(255, 256, 257, 511, 512, 513, 1023, 1024, 1025, 5000, 2^20 - 1, 2^20, 2^20 + 5)
    n <- 5000
    labels <- sprintf("k%05d", seq_len(n))
    open_model(engine = engine_roads()[[road]], project = write_project(c(
      sprintf('{ "name": "K", "kind": "set", "elements": [%s] }',
              paste(sprintf('"%s"', labels), collapse = ", ")),
      '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["K"] }')))
    set.seed(5)
    notes <- paste0("n", seq_len(n), "\u00e9")
    places <- c(3, 1030, 1031, 2100, 2101, 2102, 3000, 3500, 3501, 4000, 4500, 4998, 4999)
    # Each text distinct, with characters of every width among long ASCII runs.
    notes[places] <- vapply(seq_along(places), function(i) {
      stem <- paste0(i, ":", strrep("abcdefghij", 3), "\u00fc\u20ac\U0001F600")
      substr(strrep(stem, ceiling(sizes[i] / nchar(stem))), 1, sizes[i])
    }, "")
    written <- data.frame(K = labels, Note = notes)
    SetData(written[sample.int(n), ], "Note", 0)
    read <- GetData("Note")
    expect_identical(nchar(read$Note[places]), as.integer(sizes))
    expect_identical(read, written)
    # A write over them copies the long texts it replaces; one the engine refuses halfway
    # puts them back whole.
    arm_engine_refusal(3000, engine = engine_roads()[[road]])
    expect_error(SetData(data.frame(K = labels, Note = rev(notes)), "Note", 0), "armed failure")
    arm_engine_refusal(0, engine = engine_roads()[[road]])
    expect_identical(GetData("Note"), written)
    CloseProject()
  })
}

test_that("a vector of strings read is saved without the package", {
  written <- strings_model()
  # A saved vector that named the package's class would need the package to be read back.
  expect_length(grepRaw("vorpa4r", serialize(GetData("Note")$Note, NULL)), 0)
  x <- GetData("Note")$Note
  invisible(x[1:10])
  expect_length(grepRaw("vorpa4r", serialize(x, NULL)), 0)
  CloseProject()
})

test_that("strings read survive the garbage collector, the engine and the package's library", {
  skip_without_engine()
  written <- strings_model()
  path <- tempfile(fileext = ".rds")
  saveRDS(written$Note, path)
  CloseProject()
  # Unloading is run in a fresh process, where it cannot disturb the tests that follow.
  project <- write_project(c(
    sprintf('{ "name": "K", "kind": "set", "elements": [%s] }',
            paste(sprintf('"%s"', written$K), collapse = ", ")),
    '{ "name": "Note", "kind": "parameter", "values": "string", "index": ["K"] }'))
  run <- run_fresh(c(
    'library(vorpa4r)',
    sprintf('stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject("%s"))', project),
    sprintf('written <- readRDS("%s")', path),
    'SetData(data.frame(K = sprintf("k%05d", seq_along(written)), Note = written), "Note", 0)',
    'a <- GetData("Note")$Note; b <- GetData("Note")$Note; invisible(a[1:100])',
    'gctorture(TRUE); first <- a[c(1, 300, 6000)]; gctorture(FALSE)',
    'CloseProject()',
    'unloadNamespace("vorpa4r")',
    'library.dynam.unload("vorpa4r", system.file(package = "vorpa4r"))',
    'invisible(gc())',
    'stopifnot(identical(first, written[c(1, 300, 6000)]), identical(a, written))',
    # Loaded again, the package reads anew while the vector read before still works.
    'library(vorpa4r)',
    sprintf('stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject("%s"))', project),
    'SetData(data.frame(K = sprintf("k%05d", seq_along(written)), Note = written), "Note", 0)',
    'c <- GetData("Note")$Note',
    'stopifnot(identical(b, written), identical(c, written))',
    'cat("same\\n")'))
  expect_equal(run$status, 0L, info = paste(run$output, collapse = "\n"))
  expect_true("same" %in% run$output)
})
