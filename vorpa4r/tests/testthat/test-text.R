test_that("non-ASCII labels, names and paths keep their text", {
  skip_without_engine()
  dir <- file.path(tempdir(), "projekt-ä")
  dir.create(dir, showWarnings = FALSE)
  project <- write_project(c(
    '{ "name": "Städte", "kind": "set", "elements": ["Zürich", "Köln", "Łódź", "東京"] }',
    '{ "name": "Größe", "kind": "parameter", "index": ["Städte"], "data": [["Köln", 1.5], ["東京", 2]] }'),
    dir = dir)
  open_model(project)
  read <- GetData("Größe")
  expect_identical(read, data.frame(Städte = c("Köln", "東京"), Größe = c(1.5, 2)))
  expect_true(all(Encoding(read$Städte) == "UTF-8"))
  # Strings declared in another encoding are read by their declaration.
  latin1 <- iconv(c("Zürich", "Köln"), "UTF-8", "latin1")
  expect_identical(Encoding(latin1), c("latin1", "latin1"))
  SetData(data.frame(Städte = latin1, Größe = c(3, 4)), iconv("Größe", "UTF-8", "latin1"), 0)
  expect_identical(GetData("Größe"), data.frame(Städte = c("Zürich", "Köln"), Größe = c(3, 4)))
  # Every latin1 byte from 0x80 on reads as R translates it: those Windows-1252 gives other
  # code points (0x80 is the euro sign) or none, and those that are their own.
  bytes <- vapply(0x80:0xFF, function(b) {
    x <- rawToChar(as.raw(c(0x61, b, 0x5A)))
    Encoding(x) <- "latin1"
    x
  }, "")
  expected <- vapply(bytes, function(x) tryCatch(enc2utf8(x), error = function(e) NA_character_),
                     "", USE.NAMES = FALSE)
  readable <- !is.na(expected)
  SetData(data.frame(Städte = bytes[readable], Größe = seq_len(sum(readable))), "Größe", 1)
  expect_identical(GetData("Größe"), data.frame(Städte = expected[readable],
                                                Größe = as.numeric(seq_len(sum(readable)))))
  SetData(data.frame(Städte = "Ærø", Größe = 5), "Größe", 1)
  expect_identical(GetData("Größe"), data.frame(Städte = "Ærø", Größe = 5))
  expect_error(SetData(data.frame(Städte = "Åland", Größe = 5), "Größe", 0),
               "Couldn't find set element with label Åland in Set Städte", fixed = TRUE)
  CloseProject()
})

test_that("a refusal names a column whose name is no text by the identifier's column name", {
  open_model()
  # name given, column name the refusal shows
  cases <- list(list(marked(c(0xFF, 0xFE), "UTF-8"), "Cities"),
                list(marked(c(0x61, 0xC3), "unknown"), "Cities"),
                list(marked(c(0x5A, 0xFC, 0x72), "latin1"), "Z\u00fcr"))
  for (case in cases) {
    frame <- data.frame(c = c("Paris", "Nowhere"), v = 1:2)
    names(frame) <- c(case[[1]], "Flow")
    message <- tryCatch(SetData(frame, "Flow", 0), error = conditionMessage)
    expect_true(validUTF8(message))
    expect_match(message, paste0("in column 1 ('", case[[2]], "') at row 2"), fixed = TRUE)
  }
  expect_identical(GetData("Flow"), data.frame(Cities = "Berlin", Flow = 2.5))
  CloseProject()
})

test_that("an unknown label that looks like a known one says what cannot be seen", {
  open_model()
  hidden <- "which shows as nothing or as part of the character before it"
  cases <- list(
    list("Paris ", "Paris  in Set Cities (the label ends with white space)"),
    list("\tParis", "in Set Cities (the label begins with white space)"),
    list("Z\u00fcrich\u00a0", "in Set Cities (the label ends with white space)"),
    list(" Paris\u3000", "(the label begins with white space; the label ends with white space)"),
    # A decomposed accent: u and a combining diaeresis, where the set has the one character.
    list("Zu\u0308rich", paste("(its character 3 is U+0308,", hidden)),
    list("Pa\u200bris", paste("(its character 3 is U+200B,", hidden)),
    list("\ufeffParis", paste("(its character 1 is U+FEFF,", hidden)),
    # Inside a label, white space other than the plain space reads as one: a no-break space
    # (text copied from a web page or a spreadsheet), a tab. The ends are named as before.
    list("Z\u00fc\u00a0rich", "(its character 3 is U+00A0, white space other than the plain space)"),
    list("Pa\tris", "(its character 3 is U+0009, white space other than the plain space)"),
    list("Pa\u202fr\u200bis", "(its character 3 is U+202F, white space other than the plain space)"),
    list("Pa ris\u00a0", "Pa ris\u00a0 in Set Cities (the label ends with white space), in column 1"),
    list("Rome", "Rome in Set Cities, in column 1"))
  before <- GetData("Open")
  for (case in cases) {
    for (write in list(SetData, UpdateData))
      expect_error(write(data.frame(Cities = case[[1]], Open = 1), "Open", 0), case[[2]],
                   fixed = TRUE, info = case[[1]])
  }
  expect_identical(GetData("Open"), before)
  CloseProject()
})

test_that("text is right whatever the locale", {
  skip_without_engine()
  run <- run_fresh(c(
    'library(vorpa4r)',
    sprintf('stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject("%s"))',
            normalizePath(fixture())),
    'd <- GetData("Motto")',
    'stopifnot(identical(Encoding(d$Cities[2]), "UTF-8"))',
    'cat(utf8ToInt(d$Cities[2]), utf8ToInt(d$Motto[2]), "\\n")',
    'SetData(data.frame(c = "\\u00c5rhus", v = 1), "lib::Rate", 1)',
    'cat(utf8ToInt(GetData("lib::Rate")$Cities), "\\n")',
    'cat(tryCatch(SetData(data.frame(c = "K\\u00f6ln", v = 1), "lib::Rate", 0), error = function(e) "refused"), "\\n")'),
    env = c("LC_ALL=C", "LANG=C"))
  expect_equal(run$status, 0L)
  expect_equal(run$output[1], paste(c(utf8ToInt("Zürich"), utf8ToInt("Grüezi")), collapse = " ") |>
                 paste(""))
  expect_equal(run$output[2], paste(paste(utf8ToInt("Århus"), collapse = " "), ""))
  expect_equal(run$output[3], "refused ")
})

test_that("column names are those as.data.frame gives in a UTF-8 locale, in every locale", {
  skip_without_engine()
  project <- write_project(c(
    '{ "name": "Größe", "kind": "set", "elements": ["s", "m"] }',
    '{ "name": "if", "kind": "set", "elements": ["yes"] }',
    '{ "name": "2nd", "kind": "set", "elements": ["b"] }',
    '{ "name": "Größe.1", "kind": "parameter", "index": ["Größe", "Größe", "if", "2nd"],
       "data": [["s", "m", "yes", "b", 1.5]] }'))
  expected <- make.names(c("Größe", "Größe", "if", "2nd", "Größe.1"), unique = TRUE)
  expect_identical(expected, c("Größe", "Größe.2", "if.", "X2nd", "Größe.1"))
  open_model(project)
  d <- GetData("Größe.1")
  expect_identical(names(d), expected)
  expect_identical(d, as.data.frame(unclass(d)[seq_along(d)], optional = FALSE))
  CloseProject()
  for (locale in c("C", "C.UTF-8")) {
    run <- run_fresh(c(
      'library(vorpa4r)',
      sprintf('stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject("%s"))', project),
      'd <- GetData("Gr\\u00f6\\u00dfe.1")',
      'cat(vapply(names(d), function(n) paste(utf8ToInt(n), collapse = "-"), ""), "\\n")'),
      env = c(paste0("LC_ALL=", locale), paste0("LANG=", locale)))
    expect_equal(run$status, 0L, info = locale)
    expect_equal(run$output, paste(c(vapply(expected, function(n) paste(utf8ToInt(n), collapse = "-"),
                                            ""), ""), collapse = " "), info = locale)
  }
})
