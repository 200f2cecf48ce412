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
  SetData(data.frame(Städte = "Ærø", Größe = 5), "Größe", 1)
  expect_identical(GetData("Größe"), data.frame(Städte = "Ærø", Größe = 5))
  expect_error(SetData(data.frame(Städte = "Åland", Größe = 5), "Größe", 0),
               "Couldn't find set element with label Åland in Set Städte", fixed = TRUE)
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
