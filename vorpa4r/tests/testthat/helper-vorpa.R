# Tests run against the engine named by VORPA4R_ENGINE and are skipped without one.
engine_path <- function() Sys.getenv("VORPA4R_ENGINE")

skip_without_engine <- function() {
  if (!nzchar(engine_path()) || !file.exists(engine_path()))
    skip("VORPA4R_ENGINE does not name an engine library")
}

fixture <- function(name = "model.json") test_path("projects", name)

# Loads the engine afresh and opens a fresh copy of a project (the engine keeps changes in
# memory only, so every test starts from the file's data).
open_model <- function(project = fixture(), engine = engine_path()) {
  skip_without_engine()
  expect_true(LoadVorpa(engine))
  expect_true(OpenProject(project))
  invisible(project)
}

# Writes a project file from a list of identifier declarations given as JSON texts.
write_project <- function(declarations, dir = tempfile("project")) {
  dir.create(dir, showWarnings = FALSE)
  path <- file.path(dir, "project.json")
  con <- file(path, open = "w", encoding = "UTF-8")
  writeLines(c('{ "identifiers": [', paste(declarations, collapse = ",\n"), '] }'), con)
  close(con)
  path
}

# The declaration of a set of labels, for write_project.
label_set <- function(name, labels) {
  sprintf('{ "name": "%s", "kind": "set", "elements": [%s] }', name,
          paste0('"', labels, '"', collapse = ", "))
}

# The engine's count of live handles, read through R's .C interface.
live_handles <- function(engine = engine_path()) {
  dll <- dyn.load(engine)
  .C(getNativeSymbolInfo("VorpaSimLiveHandleCountC", dll), count = integer(1))$count
}

# Runs R code in a fresh R process with this package's library paths; returns its output
# lines (standard output and error) and exit status. `address_space_kb` caps the process's
# address space, as `ulimit -v` does.
run_fresh <- function(code, env = character(), address_space_kb = NULL) {
  script <- tempfile(fileext = ".R")
  writeLines(code, script)
  rscript <- file.path(R.home("bin"), "Rscript")
  args <- c("--vanilla", shQuote(script))
  if (!is.null(address_space_kb)) {
    limit <- format(address_space_kb, scientific = FALSE)
    args <- c("-c", shQuote(paste("ulimit -v", limit, "&& exec", shQuote(rscript),
                                  paste(args, collapse = " "))))
    rscript <- "/bin/sh"
  }
  libs <- paste(.libPaths(), collapse = .Platform$path.sep)
  out <- suppressWarnings(system2(rscript, args, stdout = TRUE,
                                  stderr = TRUE, timeout = 120,
                                  env = c(paste0("R_LIBS=", libs),
                                          paste0("VORPA4R_ENGINE=", engine_path()), env)))
  list(output = out, status = if (is.null(attr(out, "status"))) 0L else attr(out, "status"))
}

# The first lines of a fresh process's script: the package on the test engine with a project
# open, and handles(), the engine's count of live handles.
fresh_session <- function(project = fixture()) {
  c('library(vorpa4r)',
    sprintf('stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject("%s"))',
            normalizePath(project)),
    'dll <- dyn.load(Sys.getenv("VORPA4R_ENGINE"))',
    'handles <- function() .C(getNativeSymbolInfo("VorpaSimLiveHandleCountC", dll), n = integer(1))$n')
}

# A string of the given bytes (a raw vector or numbers), declared in the given encoding.
marked <- function(bytes, encoding) {
  text <- rawToChar(as.raw(bytes))
  Encoding(text) <- encoding
  text
}

sorted <- function(df) {
  df <- df[do.call(order, unname(as.list(df))), , drop = FALSE]
  rownames(df) <- NULL
  df
}

# The engine libraries of both roads: the engine with the array functions and, where built
# beside it, the same engine without them, on which the package moves one value per call.
engine_roads <- function() {
  single <- file.path(dirname(engine_path()), "libvorpa3-single.so")
  roads <- c(bulk = engine_path())
  if (file.exists(single)) roads <- c(roads, single = single)
  roads
}

# Makes the engine refuse the count-th value written from now on, as a real engine may refuse
# a value that passed every check of the package; `persisting`, every value after it too, as
# an engine out of memory may, until disarmed with a count of 0.
arm_engine_refusal <- function(count, engine = engine_path(), persisting = FALSE) {
  dll <- dyn.load(engine)
  arm <- if (persisting) "VorpaSimFailAssignsFromC" else "VorpaSimFailAssignAfterC"
  invisible(.C(getNativeSymbolInfo(arm, dll), count = as.integer(count)))
}

# Makes the count-th engine call that hands out values from now fail once, as an engine out of
# memory partway through a read may.
arm_engine_read_failure <- function(count, engine = engine_path()) {
  dll <- dyn.load(engine)
  invisible(.C(getNativeSymbolInfo("VorpaSimFailReadAfterC", dll), count = as.integer(count)))
}

# Labels that must not have reached a set: a mode-0 write of each into a scratch identifier
# fails only while its set lacks it.
expect_labels_absent <- function(cities = character(), years = integer()) {
  for (label in cities)
    expect_error(SetData(data.frame(Cities = label, Years = 2020L, v = 1), "Spare", 0),
                 "Couldn't find set element", label = label)
  for (label in years)
    expect_error(SetData(data.frame(Cities = "Paris", Years = label, v = 1), "Spare", 0),
                 "Couldn't find set element", label = label)
}
