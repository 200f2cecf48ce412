# Model-based test of the R package's lifecycle: random sequences of calls run in plain R
# processes of their own, and every result and the engine's live-handle count after every
# call are compared with an executable model of the package state. A failing sequence is
# shrunk to a short reproduction, which is printed as R code.
#
# Rscript lifecycle_model.R --engine LIB --probe LIB --projects DIR
#                           [--steps N] [--length N] [--seed N] [--rscript PATH]
# Without --seed a random seed is drawn and printed. The package comes from R_LIBS.

args <- commandArgs(trailingOnly = TRUE)
option <- function(name, default = NULL) {
  at <- match(paste0("--", name), args)
  if (is.na(at)) {
    if (is.null(default)) stop("--", name, " is required")
    return(default)
  }
  args[at + 1]
}
engine <- normalizePath(option("engine"), mustWork = TRUE)
probe <- normalizePath(option("probe"), mustWork = TRUE)
projects <- normalizePath(option("projects"), mustWork = TRUE)
steps <- as.integer(option("steps", "3000"))
sequence_length <- as.integer(option("length", "100"))
seed <- as.integer(option("seed", as.character(sample.int(.Machine$integer.max, 1))))
rscript <- option("rscript", file.path(R.home("bin"), "Rscript"))
cat("lifecycle model: seed", seed, "\n")
set.seed(seed)

project_path <- function(name) file.path(projects, paste0(name, ".json"))
# A library that loads but is not the engine: the probe itself.
not_engine <- probe
missing_lib <- file.path(tempdir(), "libmissing-engine.so")

# ---- The model --------------------------------------------------------------------------

# The data each project file starts with, as GetData gives it.
initial_data <- list(
  alpha = list(
    sets = list(Cities = c("a", "b", "c"), Years = c(2020L, 2021L)),
    values = list(
      Dist = data.frame(Cities = "a", Cities.1 = "b", Dist = 1.5),
      Stock = data.frame(Cities = "c", Years = 2021L, Stock = 4L),
      Budget = 2.5,
      Capital = "a")),
  beta = list(
    sets = list(Plants = c("p", "q")),
    values = list(Cap = data.frame(Plants = "q", Cap = 3), Budget = 7)))
# The sets a call on each identifier leaves in the package's set cache, each holding an
# engine handle.
sets_of <- list(Dist = "Cities", Stock = c("Cities", "Years"), Budget = character(),
                Capital = "Cities", Cap = "Plants", Nope = character())

new_model <- function() {
  list(facade = "none",    # none, engine, or nolib (a facade whose reload failed)
       space = FALSE, cache = character(), project = NULL, data = NULL)
}

canonical <- function(x) {
  if (is.data.frame(x)) {
    rows <- if (nrow(x) == 0) character() else sort(do.call(paste, c(unname(as.list(x)), sep = "|")))
    return(paste0("frame ", paste(names(x), collapse = ","), ": ", paste(rows, collapse = ";")))
  }
  paste0("value ", class(x)[1], " ", paste(format(x, digits = 15), collapse = ","))
}

# Applies one operation to the model; returns the new model and the expected outcome.
apply_op <- function(m, op) {
  lifecycle <- function(result, warned) paste0(result, if (warned) " with warning" else "")
  drop_engine_state <- function(m) {
    m$cache <- character()
    m$project <- NULL
    m$data <- NULL
    m
  }
  load <- function(m, good) {
    if (m$facade != "none") m <- drop_engine_state(m)
    if (good) {
      m$facade <- "engine"
      m$space <- TRUE
      m$cache <- character()
    } else if (m$facade != "none") {
      m$facade <- "nolib"
      m$space <- FALSE
    }
    list(m = m, ok = good)
  }
  open <- function(m, name) {
    if (m$facade != "engine" || !is.null(m$project) || !name %in% names(initial_data))
      return(list(m = m, ok = FALSE))
    m$project <- name
    m$data <- initial_data[[name]]
    list(m = m, ok = TRUE)
  }
  # The space a data call works on; FALSE when there is none to be had.
  space <- function(m) {
    if (m$space) return(list(m = m, ok = TRUE))
    if (m$facade == "engine") {
      m$space <- TRUE
      return(list(m = m, ok = TRUE))
    }
    # Only the bare file name is left, and outside the host nothing resolves it.
    m$facade <- "none"
    list(m = m, ok = FALSE)
  }
  switch(op$kind,
    load = {
      r <- load(m, op$lib == "engine")
      list(m = r$m, out = lifecycle(r$ok, !r$ok))
    },
    open = {
      r <- open(m, op$project)
      list(m = r$m, out = lifecycle(r$ok, !r$ok))
    },
    load_open = {
      r <- load(m, op$lib == "engine")
      if (!r$ok) return(list(m = r$m, out = lifecycle(FALSE, TRUE)))
      r <- open(r$m, op$project)
      list(m = r$m, out = lifecycle(r$ok, !r$ok))
    },
    close = {
      if (m$facade != "engine" || is.null(m$project)) return(list(m = m, out = lifecycle(FALSE, FALSE)))
      m <- drop_engine_state(m)
      m$space <- FALSE
      list(m = m, out = lifecycle(TRUE, FALSE))
    },
    test = list(m = m, out = lifecycle(op$lib == "engine", FALSE)),
    reload_namespace = list(m = m, out = "done"),
    get = , set = {
      if (op$kind == "set" && !op$mode %in% c(0, 1)) return(list(m = m, out = "error mode"))
      r <- space(m)
      m <- r$m
      if (!r$ok) return(list(m = m, out = "error no-space"))
      id <- op$id
      if (is.null(m$project) || !id %in% names(m$data$values))
        return(list(m = m, out = "error engine"))
      value <- m$data$values[[id]]
      scalar <- !is.data.frame(value)
      # The sets stay cached, and keep their handles, until the project or the engine goes.
      m$cache <- union(m$cache, sets_of[[id]])
      if (op$kind == "get") return(list(m = m, out = paste("data", canonical(value))))
      if (!is.null(op$refused)) return(list(m = m, out = "error refused"))
      # Labels of the written data: known ones, or added in mode 1.
      new_data <- op$data
      label_sets <- if (scalar) {
        if (id == "Capital") list(Cities = new_data) else list()
      } else {
        keep <- setdiff(names(new_data), id)
        setNames(lapply(keep, function(column) new_data[[column]]), sub("\\.1$", "", keep))
      }
      for (k in seq_along(label_sets)) {
        set <- names(label_sets)[k]
        unknown <- setdiff(as.character(label_sets[[k]]), as.character(m$data$sets[[set]]))
        # A scalar's range set is no domain set: mode 1 does not add to it.
        if (length(unknown) > 0 && (op$mode == 0 || scalar)) return(list(m = m, out = "error unknown-label"))
        m$data$sets[[set]] <- c(m$data$sets[[set]], unknown)
      }
      m$data$values[[id]] <- new_data
      list(m = m, out = "done")
    })
}

# ---- Generating operations ----------------------------------------------------------------

random_frame <- function(id) {
  n <- sample(1:3, 1)
  value <- round(runif(n, 1, 9), 2)
  city <- function() sample(c("a", "b", "c", "new1", "new2"), n, replace = TRUE,
                            prob = c(0.3, 0.3, 0.3, 0.05, 0.05))
  frame <- switch(id,
    Dist = data.frame(Cities = city(), Cities.1 = city(), Dist = value),
    Stock = data.frame(Cities = city(), Years = sample(c(2020L, 2021L, 2030L), n, replace = TRUE,
                                                        prob = c(0.45, 0.45, 0.1)),
                       Stock = as.integer(round(value))),
    Cap = data.frame(Plants = sample(c("p", "q", "r"), n, replace = TRUE, prob = c(0.45, 0.45, 0.1)),
                     Cap = value),
    Nope = data.frame(x = "a", Nope = 1),
    Budget = value[1],
    Capital = sample(c("a", "b", "c", "new1"), 1, prob = c(0.3, 0.3, 0.3, 0.1)))
  if (is.data.frame(frame)) {
    # One value per tuple, as GetData would give it back.
    frame <- frame[!duplicated(frame[-ncol(frame)]), , drop = FALSE]
    rownames(frame) <- NULL
  }
  frame
}

random_op <- function() {
  lib <- function() sample(c("engine", "missing", "not-engine"), 1, prob = c(0.7, 0.15, 0.15))
  project <- function() sample(c("alpha", "beta", "missing", "corrupt"), 1, prob = c(0.45, 0.35, 0.1, 0.1))
  id <- function() sample(c("Dist", "Stock", "Budget", "Capital", "Cap", "Nope"), 1)
  kind <- sample(c("load", "open", "load_open", "close", "get", "set", "test", "reload_namespace"), 1,
                 prob = c(0.10, 0.14, 0.06, 0.12, 0.26, 0.24, 0.04, 0.04))
  op <- list(kind = kind)
  if (kind %in% c("load", "load_open", "test")) op$lib <- lib()
  if (kind %in% c("open", "load_open")) op$project <- project()
  if (kind %in% c("get", "set")) op$id <- id()
  if (kind == "set") {
    op$mode <- sample(list(0, 1, 1L, 2), 1, prob = c(0.5, 0.35, 0.1, 0.05))[[1]]
    op$data <- random_frame(op$id)
    # Now and then a frame that must be refused whatever the state: a factor of numbers.
    if (is.data.frame(op$data) && runif(1) < 0.1) {
      op$data[[ncol(op$data)]] <- factor(op$data[[ncol(op$data)]])
      op$refused <- TRUE
    }
  }
  op
}

# ---- Running a sequence in a process of its own -------------------------------------------

lib_path <- function(lib) switch(lib, engine = engine, missing = missing_lib, `not-engine` = not_engine)

op_code <- function(op) {
  quoted <- function(x) deparse(x, width.cutoff = 500L)
  switch(op$kind,
    load = sprintf("vorpa4r::LoadVorpa(%s)", quoted(lib_path(op$lib))),
    open = sprintf("vorpa4r::OpenProject(%s)", quoted(project_path(op$project))),
    load_open = sprintf("vorpa4r::LoadVorpaAndOpenProject(%s, %s)", quoted(lib_path(op$lib)),
                        quoted(project_path(op$project))),
    close = "vorpa4r::CloseProject()",
    test = sprintf("vorpa4r::TestLoadedApi(%s)", quoted(lib_path(op$lib))),
    reload_namespace = "{ unloadNamespace(\"vorpa4r\"); loadNamespace(\"vorpa4r\"); invisible(NULL) }",
    get = sprintf("vorpa4r::GetData(%s)", quoted(op$id)),
    set = paste(sprintf("vorpa4r::SetData(%s, %s, %s)", paste(quoted(op$data), collapse = " "),
                        quoted(op$id), quoted(op$mode))))
}

# Runs each call and writes one line per call: its outcome, then whether the engine is in
# the process and its live handles, read through the probe.
executor_prelude <- function(results) c(
  sprintf("probe <- dyn.load(%s)", deparse(probe)),
  sprintf("engine <- %s", deparse(engine)),
  sprintf("out <- file(%s, \"w\")", deparse(results)),
  "canonical <- ", deparse(canonical),
  "run <- function(expr) {",
  "  warned <- FALSE",
  "  outcome <- tryCatch(withCallingHandlers(expr, warning = function(w) {",
  "      warned <<- TRUE; invokeRestart(\"muffleWarning\") }),",
  "    error = function(e) {",
  "      m <- conditionMessage(e)",
  "      structure(if (grepl(\"should be either 0 or 1\", m)) \"mode\"",
  "        else if (grepl(\"^You need to load\", m)) \"no-space\"",
  "        else if (grepl(\"Couldn't find set element\", m)) \"unknown-label\"",
  "        else if (grepl(\"^vorpaerror\", m)) \"engine\"",
  "        else if (grepl(\"A factor\", m)) \"refused\" else paste(\"other:\", m), class = \"failed\")",
  "    })",
  "  text <- if (inherits(outcome, \"failed\")) paste(\"error\", unclass(outcome))",
  "    else if (is.logical(outcome)) paste0(outcome, if (warned) \" with warning\" else \"\")",
  "    else if (is.null(outcome)) \"done\" else paste(\"data\", canonical(outcome))",
  "  p <- .C(getNativeSymbolInfo(\"vorpa_probe_live_handles\", probe), engine, loaded = integer(1), count = integer(1))",
  "  writeLines(paste(text, p$loaded, p$count, sep = \"\\t\"), out)",
  "  flush(out)",
  "}")

run_sequence <- function(ops) {
  results <- tempfile(fileext = ".txt")
  script <- tempfile(fileext = ".R")
  writeLines(c(executor_prelude(results), vapply(ops, function(op) paste0("run(", op_code(op), ")"), "")),
             script)
  output <- suppressWarnings(system2(rscript, c("--vanilla", shQuote(script)), stdout = TRUE,
                                     stderr = TRUE, timeout = 300))
  lines <- if (file.exists(results)) readLines(results) else character()
  unlink(c(results, script))
  list(lines = lines, output = output)
}

# The first step whose outcome, engine presence or handle count differs from the model.
first_mismatch <- function(ops, run) {
  m <- new_model()
  for (k in seq_along(ops)) {
    step <- apply_op(m, ops[[k]])
    m <- step$m
    engine_loaded <- as.integer(m$facade == "engine")
    handles <- if (engine_loaded && !is.null(m$project)) length(m$cache) else 0L
    expected <- paste(step$out, engine_loaded, handles, sep = "\t")
    actual <- if (k <= length(run$lines)) run$lines[k] else "(no result: the process ended)"
    if (!identical(actual, expected)) return(list(step = k, expected = expected, actual = actual))
  }
  NULL
}

fails <- function(ops) !is.null(first_mismatch(ops, run_sequence(ops)))

# Removes ever smaller chunks of steps as long as the sequence still fails.
shrink <- function(ops, budget = 150) {
  chunk <- max(1L, length(ops) %/% 2L)
  while (chunk >= 1 && budget > 0) {
    start <- 1
    while (start <= length(ops) && budget > 0) {
      candidate <- ops[-seq(start, min(length(ops), start + chunk - 1))]
      budget <- budget - 1
      if (length(candidate) > 0 && fails(candidate)) ops <- candidate else start <- start + chunk
    }
    chunk <- chunk %/% 2L
  }
  ops
}

sequences <- ceiling(steps / sequence_length)
for (s in seq_len(sequences)) {
  ops <- replicate(sequence_length, random_op(), simplify = FALSE)
  run <- run_sequence(ops)
  mismatch <- first_mismatch(ops, run)
  if (!is.null(mismatch)) {
    cat("Sequence", s, "disagrees with the model at step", mismatch$step, "\n")
    cat("  expected:", mismatch$expected, "\n  actual:  ", mismatch$actual, "\n")
    ops <- shrink(ops[seq_len(mismatch$step)])
    mismatch <- first_mismatch(ops, run_sequence(ops))
    cat("Shrunk to", length(ops), "calls (seed", seed, "); run in a fresh R process:\n")
    cat(sprintf("  %s", vapply(ops, op_code, "")), sep = "\n")
    if (!is.null(mismatch)) {
      cat("Step", mismatch$step, "expected:", mismatch$expected, "\n           actual:  ",
          mismatch$actual, "\n")
      if (startsWith(mismatch$actual, "(no result"))
        cat("The process's last output:", tail(run_sequence(ops)$output, 10), sep = "\n  ")
    }
    quit(status = 1)
  }
}
cat("lifecycle model:", sequences * sequence_length, "calls in", sequences,
    "processes agree with the model\n")
