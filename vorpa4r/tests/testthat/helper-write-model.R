# A model, in plain R, of what an identifier and its sets hold after SetData and UpdateData,
# and random writes to compare the package with it: test-write-model.R runs a fixed seed;
# wm_run() and wm_shrink() run others and cut a disagreement down to a few rows.
#
# The model: rows of one tuple all count in order, so the last stays; a value equal to the
# default (0 and -0, "", no element) removes the tuple's value; in mode 1 the labels that
# the domain sets lack are added, row after row, position after position, to the set and
# every set it lies within, and an element value may name a label that a domain set lying
# within the range set adds; in mode 0 an unknown label refuses the write. A refused write
# changes nothing, neither the identifier nor any set.

wm_smallest <- -1073741821L
wm_largest <- 1073741825L

wm_big_labels <- local({
  big <- sprintf("big%05d", 1:5000)
  big[seq(7, 5000, by = 97)] <- paste0(big[seq(7, 5000, by = 97)], "-\u00e9")
  big
})

# Sets: labels (in the order the root numbers them) or integers, and the set each lies within.
wm_initial_sets <- function() list(
  A = list(int = FALSE, parent = NULL,
           members = c("a1", "a2", "Z\u00fcrich", "\u6771\u4eac", "a b", "caf\u00e9")),
  AS = list(int = FALSE, parent = "A", members = c("a1", "caf\u00e9")),
  B = list(int = FALSE, parent = NULL, members = c("b1", "b2", "b3")),
  I = list(int = TRUE, parent = NULL, members = c(-5L, 0L, 2020L, 2021L)),
  IS = list(int = TRUE, parent = "I", members = 2020L),
  Big = list(int = FALSE, parent = NULL, members = wm_big_labels),
  # Labels from the texts of string values read back (wm_read_back).
  T = list(int = FALSE, parent = NULL, members = "t0"))

# Identifiers: what they store, their index sets, the range set of element values.
wm_identifiers <- list(
  D1 = list(values = "double", index = "A"),
  D3 = list(values = "double", index = c("A", "B", "I")),
  DAA = list(values = "double", index = c("A", "A")),
  N2 = list(values = "int", index = c("B", "IS")),
  Bin = list(values = "binary", index = c("A", "I")),
  V = list(values = "double", index = c("AS", "B"), variable = TRUE),
  S1 = list(values = "string", index = "A"),
  S2 = list(values = "string", index = c("I", "B")),
  SB = list(values = "string", index = "Big"),
  E1 = list(values = "element", index = "A", range = "A"),
  E2 = list(values = "element", index = "B", range = "A"),
  EAS = list(values = "element", index = c("AS", "B"), range = "A"),
  EI = list(values = "element", index = "A", range = "I"),
  EII = list(values = "element", index = "IS", range = "I"),
  EB = list(values = "element", index = "Big", range = "Big"),
  DT = list(values = "double", index = "T"))

wm_json_text <- function(x) {
  x <- gsub("\\", "\\\\", x, fixed = TRUE)
  paste0('"', gsub('"', '\\"', x, fixed = TRUE), '"')
}

wm_write_project <- function(dir = tempfile("wmodel")) {
  sets <- wm_initial_sets()
  decl <- character()
  for (name in names(sets)) {
    s <- sets[[name]]
    elements <- if (s$int) paste(s$members, collapse = ", ") else
      paste(wm_json_text(s$members), collapse = ", ")
    parent <- if (!is.null(s$parent)) s$parent else if (s$int) "Integers" else NULL
    decl <- c(decl, sprintf('{ "name": "%s", "kind": "set"%s, "elements": [%s] }', name,
                            if (is.null(parent)) "" else sprintf(', "subsetOf": "%s"', parent),
                            elements))
    # A probe per set: which labels the set holds, in its order, is read through it.
    decl <- c(decl, sprintf('{ "name": "P_%s", "kind": "parameter", "index": ["%s"] }', name, name))
  }
  for (name in names(wm_identifiers)) {
    id <- wm_identifiers[[name]]
    extra <- switch(id$values, double = "", int = ', "storage": "int"',
                    binary = ', "storage": "binary"', string = ', "values": "string"',
                    element = sprintf(', "values": "element", "range": "%s"', id$range))
    decl <- c(decl, sprintf('{ "name": "%s", "kind": "%s"%s, "index": [%s] }', name,
                            if (isTRUE(id$variable)) "variable" else "parameter", extra,
                            paste(wm_json_text(id$index), collapse = ", ")))
  }
  write_project(decl, dir)
}

# ---- the model's state ---------------------------------------------------------------------

wm_new_state <- function() {
  values <- lapply(wm_identifiers, function(id)
    list(keys = character(), tuples = replicate(length(id$index), NULL, simplify = FALSE),
         vals = NULL))
  list(sets = wm_initial_sets(), values = values)
}

wm_root <- function(sets, name) {
  while (!is.null(sets[[name]]$parent)) name <- sets[[name]]$parent
  name
}

# Whether set `inner` is `outer` or lies within it.
wm_within <- function(sets, inner, outer) {
  repeat {
    if (identical(inner, outer)) return(TRUE)
    inner <- sets[[inner]]$parent
    if (is.null(inner)) return(FALSE)
  }
}

# A set's members in its order: a label root's order of addition, a subset's in its root's
# order, integers ascending.
wm_ordered <- function(sets, name) {
  s <- sets[[name]]
  if (s$int) return(sort(s$members))
  root <- sets[[wm_root(sets, name)]]$members
  root[root %in% s$members]
}

wm_add_labels <- function(sets, name, labels) {
  labels <- unique(labels)
  labels <- labels[!labels %in% sets[[name]]$members]
  if (length(labels) == 0) return(sets)
  if (!is.null(sets[[name]]$parent)) sets <- wm_add_labels(sets, sets[[name]]$parent, labels)
  sets[[name]]$members <- c(sets[[name]]$members, labels)
  sets
}

wm_is_default <- function(kind, v) {
  switch(kind, string = !is.na(v) & v == "",
         element = if (is.character(v)) !is.na(v) & v == "" else is.na(v),
         !is.na(v) & v == 0)
}

# ---- the columns of a write ----------------------------------------------------------------

# A column as meant (`canon`: UTF-8 texts, integers or doubles; NA where a cell is missing),
# cells that hold text no encoding reads (`invalid`), and how it is given to R (`rep`).
wm_column <- function(canon, rep, invalid = rep(FALSE, length(canon))) {
  list(canon = canon, invalid = invalid, rep = rep)
}

wm_subset_column <- function(col, rows) {
  col$canon <- col$canon[rows]
  col$invalid <- col$invalid[rows]
  for (field in c("enc", "plus")) if (!is.null(col$rep[[field]])) col$rep[[field]] <- col$rep[[field]][rows]
  col
}

wm_bad_text <- function() rawToChar(as.raw(c(0x62, 0x61, 0x64, 0xff)))

# The R vector given for a column.
wm_render <- function(col) {
  canon <- col$canon
  rep <- col$rep
  texts <- function(x, enc = rep$enc) {
    x <- as.character(x)
    if (!is.null(enc)) {
      latin <- which(enc == "latin1" & !is.na(x))
      if (length(latin)) {
        converted <- iconv(x[latin], "UTF-8", "latin1")
        ok <- !is.na(converted)
        x[latin[ok]] <- converted[ok]
      }
      native <- which(enc == "native" & !is.na(x))
      if (length(native)) {
        x[native] <- enc2native(x[native])
        Encoding(x[native]) <- "unknown"
      }
    }
    x
  }
  switch(rep$type,
         character = replace(texts(canon), col$invalid, wm_bad_text()),
         factor = {
           # Levels in another order than the rows', unused ones among them, each level's
           # text in an encoding of its own.
           old <- .Random.seed
           on.exit(.Random.seed <<- old)
           set.seed(rep$levelSeed)
           x <- as.character(canon)
           levels <- sample(unique(c(x[!is.na(x)], rep$extraLevels)))
           shown <- texts(levels, if (!is.null(rep$enc)) wm_text_encodings(length(levels)))
           structure(match(x, levels), levels = shown, class = "factor")
         },
         integer = as.integer(canon),
         double = as.double(canon),
         logical = as.logical(canon),
         digits = {
           x <- as.character(canon)
           x[!is.na(x) & canon >= 0 & rep$plus] <- paste0("+", x[!is.na(x) & canon >= 0 & rep$plus])
           x
         })
}

wm_frame <- function(call) {
  columns <- lapply(call$columns, wm_render)
  names(columns) <- call$names
  columns <- columns[call$order]
  structure(columns, class = "data.frame", row.names = .set_row_names(length(call$columns[[1]]$canon)))
}

wm_names <- function(name) {
  id <- wm_identifiers[[name]]
  make.unique(c(id$index, if (id$values == "element") id$range else name))
}

# ---- random writes -------------------------------------------------------------------------

wm_fresh_pools <- function() {
  set.seed(424242)
  plain <- sprintf("n%03d", 1:200)
  accented <- paste0(c("\u00e9t\u00e9", "stra\u00dfe", "\u00c5land", "na\u00efve", "\u00f1u"),
                     rep(1:20, each = 5))
  wide <- paste0(c("\u20ac", "\u4e2d\u6587", "\U0001F600", "\u0416"), rep(1:10, each = 4))
  special <- c(" a1", "a1 ", "A1", "cafe\u0301", "a\tb", strrep("long", 80),
               paste0(strrep("\u00e4", 300), "x"), "NA", "0", "-1")
  labels <- c(plain, accented, wide, special)
  list(A = labels, AS = labels, B = c(sprintf("b%03d", 4:150), accented[1:30], special),
       Big = sprintf("bignew%04d", 1:1500), T = sprintf("tn%02d", 1:30),
       I = c(sample(-5000:5000, 400), wm_smallest, wm_largest),
       IS = c(sample(-5000:5000, 400), wm_smallest, wm_largest))
}
wm_pools <- wm_fresh_pools()

wm_pick_labels <- function(st, set, n, known) {
  members <- st$sets[[set]]$members
  pool <- wm_pools[[set]]
  if (!st$sets[[set]]$int && !is.null(st$sets[[set]]$parent))
    pool <- c(pool, st$sets[[st$sets[[set]]$parent]]$members)
  use_known <- length(members) > 0 & runif(n) < known
  out <- if (st$sets[[set]]$int) integer(n) else character(n)
  out[use_known] <- members[sample.int(length(members), sum(use_known), TRUE)]
  out[!use_known] <- pool[sample.int(length(pool), sum(!use_known), TRUE)]
  out
}

wm_text_encodings <- function(n) {
  enc <- sample(c("utf8", "latin1", "native"), n, TRUE, prob = c(0.6, 0.3, 0.1))
  if (!isTRUE(l10n_info()$`UTF-8`)) enc[enc == "native"] <- "utf8"
  enc
}

wm_label_rep <- function(int, n) {
  if (int) {
    type <- sample(c("integer", "double", "digits", "factor"), 1, prob = c(0.5, 0.2, 0.15, 0.15))
    return(list(type = type, plus = runif(n) < 0.1, levelSeed = sample.int(1e6, 1),
                extraLevels = c("77777", "-3")))
  }
  list(type = sample(c("character", "factor"), 1, prob = c(0.7, 0.3)), enc = wm_text_encodings(n),
       levelSeed = sample.int(1e6, 1), extraLevels = c("unused level", "b1"))
}

wm_texts <- function(n, distinct) {
  kinds <- sample(c("empty", "ascii", "accent", "wide", "long"), n, TRUE,
                  prob = c(if (distinct) 0.02 else 0.15, 0.45, 0.2, 0.13, 0.05))
  ids <- if (distinct) seq_len(n) else sample.int(50, n, TRUE)
  out <- character(n)
  out[kinds == "empty"] <- ""
  out[kinds == "ascii"] <- paste0("t", ids[kinds == "ascii"])
  out[kinds == "accent"] <- paste0("\u00e9l\u00e8ve ", ids[kinds == "accent"])
  out[kinds == "wide"] <- paste0("\u20ac\U0001F600\u4e2d ", ids[kinds == "wide"])
  long <- which(kinds == "long")
  out[long] <- paste0(strrep("lang \u00fc ", sample(40:200, length(long), TRUE)), ids[long])
  out
}

# A call that writes back what GetData read of a string identifier: its frame, or its texts as
# labels of T; rows reordered or repeated, some strings made by reading them, some replaced.
# A large read's texts come as a vector whose strings are made as they are used, which a
# write reads without making them.
wm_random_read_back <- function(st) {
  sizes <- vapply(c("S1", "S2", "SB"), function(s) length(st$values[[s]]$keys), 0)
  if (all(sizes == 0)) return(NULL)
  source <- names(sizes)[sizes > 0]
  source <- source[sample.int(length(source), 1, prob = sizes[source])]
  n <- sizes[[source]]
  kind <- sample(c("values", "labels"), 1, prob = c(0.7, 0.3))
  rb <- list(source = source, kind = kind,
             rows = if (kind == "values" && runif(1) < 0.4) sample.int(n, max(1, n %/% sample(1:3, 1)), TRUE),
             touch = sample.int(n, min(n, sample(0:20, 1))),
             replace = sample.int(n, min(n, sample(0:5, 1))))
  rb$texts <- wm_texts(length(rb$replace), FALSE)
  rb$latin1 <- runif(length(rb$replace)) < 0.3
  rb$numbers <- round(runif(n) * 100, 1)
  list(name = if (kind == "values") source else "DT", write = sample(c("SetData", "UpdateData"), 1),
       mode = if (kind == "labels") sample(0:1, 1, prob = c(0.2, 0.8)) else sample(0:1, 1),
       read_back = rb)
}

# The frame a read-back call writes, read now, and the call with its columns as meant; or the
# disagreement of the read with the model.
wm_read_back <- function(st, call) {
  rb <- call$read_back
  got <- wm_read(rb$source)
  want <- wm_expected_frame(st, rb$source)
  diff <- wm_difference(got, want)
  if (!is.null(diff)) return(list(problem = paste0(rb$source, " read back: ", diff)))
  k <- ncol(got)
  texts <- got[[k]]
  canon <- want[[k]]
  for (i in rb$touch) invisible(texts[[i]])
  if (length(rb$replace)) {
    given <- rb$texts
    given[rb$latin1] <- iconv(given[rb$latin1], "UTF-8", "latin1")
    given[is.na(given)] <- rb$texts[is.na(given)]
    texts[rb$replace] <- given
    canon[rb$replace] <- rb$texts
  }
  if (rb$kind == "labels") {
    frame <- structure(list(T = texts, DT = rb$numbers), class = "data.frame",
                       row.names = .set_row_names(length(texts)))
    call$columns <- list(wm_column(canon, list(type = "character")),
                         wm_column(rb$numbers, list(type = "double")))
    return(list(call = call, frame = frame))
  }
  got[[k]] <- texts
  want[[k]] <- canon
  if (!is.null(rb$rows)) {
    got <- got[rb$rows, , drop = FALSE]
    want <- want[rb$rows, , drop = FALSE]
  }
  call$columns <- lapply(want, function(x) wm_column(x, list(type = "character")))
  list(call = call, frame = got)
}

# One random call: identifier, write, mode, and its columns as meant and as given.
wm_random_call <- function(st, big = TRUE) {
  held <- vapply(c("S1", "S2", "SB"), function(s) length(st$values[[s]]$keys), 0)
  if (runif(1) < if (any(held >= 4096)) 0.35 else 0.06) {
    call <- wm_random_read_back(st)
    if (!is.null(call)) return(call)
  }
  name <- sample(names(wm_identifiers), 1)
  id <- wm_identifiers[[name]]
  mode <- sample(0:1, 1)
  write <- sample(c("SetData", "UpdateData"), 1)
  large_ok <- big && (name %in% c("S1", "SB", "EB", "D3", "S2") || runif(1) < 0.2)
  n <- sample(c(0L, sample(1:12, 1), sample(13:300, 1), 255L, 256L, 257L,
                if (large_ok) sample(4000:6500, 1) else sample(1:12, 1)), 1,
              prob = c(0.03, 0.5, 0.25, 0.02, 0.02, 0.02, 0.16))
  known <- if (mode == 0) 0.995 else 0.85
  # Few distinct tuples: rows of one tuple, in any order, are common.
  tuples <- max(1L, if (runif(1) < 0.5) as.integer(ceiling(n / sample(1:4, 1))) else sample(1:20, 1))
  picked <- lapply(id$index, wm_pick_labels, st = st, n = tuples, known = known)
  rows <- sample.int(tuples, n, TRUE)
  if (n > 1000 && runif(1) < 0.5) {
    # Nearly all tuples distinct: a large write that the identifier keeps nearly whole.
    picked <- lapply(id$index, wm_pick_labels, st = st, n = 2 * n, known = known)
    key <- do.call(paste, c(lapply(picked, as.character), sep = "\r"))
    rows <- which(!duplicated(key))
    rows <- sample(if (length(rows) >= n) rows[seq_len(n)] else c(rows, sample(rows, n - length(rows), TRUE)))
  }
  columns <- list()
  for (j in seq_along(id$index))
    columns[[j]] <- wm_column(picked[[j]][rows], wm_label_rep(st$sets[[id$index[j]]]$int, n))
  value <- switch(id$values,
    double = {
      v <- round(rnorm(n) * 10^sample(0:6, 1), sample(0:3, 1))
      special <- runif(n) < 0.25
      v[special] <- sample(c(0, 0, -0, NA, NaN, Inf, -Inf, 1e300, 5e-324), sum(special), TRUE)
      whole <- all(is.na(v) & !is.nan(v) | (is.finite(v) & v == round(v) & abs(v) < 2^31))
      wm_column(v, list(type = if (whole && runif(1) < 0.5) "integer" else "double"))
    },
    int = {
      v <- as.double(sample(-1e6:1e6, n, TRUE))
      v[runif(n) < 0.2] <- 0
      v[runif(n) < 0.02] <- sample(c(2147483647, -2147483647, -2147483648), 1)
      wm_column(v, list(type = if (!any(v == -2147483648) && runif(1) < 0.6) "integer" else "double"))
    },
    binary = wm_column(as.double(runif(n) < 0.6),
                       list(type = sample(c("integer", "double", "logical"), 1))),
    string = {
      distinct <- n > 4096 && runif(1) < 0.8
      v <- wm_texts(n, distinct)
      if (n > 0 && n <= 50 && runif(1) < 0.05)
        v[sample.int(n, 1)] <- paste0(strrep("\u00e4bc ", sample(c(75001, 280000), 1)), "end")
      rep <- if (!distinct && runif(1) < 0.2)
        list(type = "factor", enc = wm_text_encodings(n), levelSeed = sample.int(1e6, 1),
             extraLevels = c("", "spare level"))
      else list(type = "character", enc = wm_text_encodings(n))
      wm_column(v, rep)
    },
    element = {
      range <- id$range
      int <- st$sets[[range]]$int
      open <- range %in% id$index || any(vapply(id$index, wm_within, TRUE, sets = st$sets, outer = range))
      fresh <- if (mode == 1 && open) 0.15 else 0.004
      v <- wm_pick_labels(st, range, n, 1 - fresh)
      # Values naming the labels that a feeding index column adds in this write.
      for (j in seq_along(id$index))
        if (mode == 1 && wm_within(st$sets, id$index[j], range) && n > 0) {
          take <- runif(n) < 0.1
          v[take] <- columns[[j]]$canon[sample.int(n, sum(take), TRUE)]
        }
      v[runif(n) < 0.1] <- if (int) NA else ""
      wm_column(v, wm_label_rep(int, n))
    })
  columns[[length(id$index) + 1]] <- value
  call <- list(name = name, write = write, mode = mode, columns = columns)
  if (n > 0 && runif(1) < 0.12) call <- wm_with_fault(call, st)
  # The engine refuses the arm-th value written, as a real one may refuse a value the package
  # passed: the values replaced must be put back. In mode 0 only: labels that mode 1 added
  # before the refusal stay in their sets.
  if (mode == 0 && n > 0 && runif(1) < 0.08) call$arm <- sample.int(n + 2L, 1)
  names_ <- wm_names(name)
  by_name <- runif(1) < 0.4
  call$names <- if (by_name) names_ else
    sample(list(paste0("x", seq_along(names_)), rep("", length(names_)), names_), 1)[[1]]
  call$order <- if (by_name) sample(seq_along(names_)) else seq_along(names_)
  call
}

# A cell that the write must refuse, or that refuses it in one mode only.
wm_with_fault <- function(call, st) {
  id <- wm_identifiers[[call$name]]
  n <- length(call$columns[[1]]$canon)
  row <- sample.int(n, 1)
  k <- length(id$index) + 1
  j <- sample.int(length(id$index), 1)
  set <- id$index[j]
  int <- st$sets[[set]]$int
  faults <- c("na_label", if (!int) c("bad_label", "empty_label") else "outside_label")
  faults <- c(faults, switch(id$values,
    double = character(), int = c("na_value", "fraction", "too_large"),
    binary = c("na_value", "two"), string = c("na_value", "bad_value"),
    element = if (!st$sets[[id$range]]$int) "na_value" else character()))
  fault <- sample(faults, 1)
  col <- call$columns
  switch(fault,
    na_label = col[[j]]$canon[row] <- NA,
    bad_label = { col[[j]]$invalid[row] <- TRUE; col[[j]]$rep$type <- "character" },
    empty_label = col[[j]]$canon[row] <- "",
    outside_label = col[[j]]$canon[row] <- sample(c(wm_smallest - 1L, wm_largest + 1L), 1),
    na_value = col[[k]]$canon[row] <- NA,
    fraction = { col[[k]]$canon[row] <- 2.5; col[[k]]$rep$type <- "double" },
    too_large = { col[[k]]$canon[row] <- 3e9; col[[k]]$rep$type <- "double" },
    two = { col[[k]]$canon[row] <- 2; if (col[[k]]$rep$type == "logical") col[[k]]$rep$type <- "double" },
    bad_value = { col[[k]]$invalid[row] <- TRUE; col[[k]]$rep$type <- "character" })
  if (col[[k]]$rep$type == "factor" && any(col[[k]]$invalid)) col[[k]]$rep$type <- "character"
  call$columns <- col
  call
}

# ---- what the model expects ----------------------------------------------------------------

# The state after the call, or NULL when the write must be refused.
wm_apply <- function(st, call) {
  id <- wm_identifiers[[call$name]]
  d <- length(id$index)
  cols <- call$columns
  n <- length(cols[[1]]$canon)
  # Every row is a value written, in mode 0 before any set could change.
  if (!is.null(call$arm) && call$arm <= n) return(NULL)
  for (col in cols) if (any(col$invalid)) return(NULL)
  value <- cols[[d + 1]]$canon
  for (j in seq_len(d)) if (anyNA(cols[[j]]$canon)) return(NULL)
  switch(id$values,
    int = if (any(is.na(value) | value != round(value) | value > 2147483647 | value < -2147483648))
      return(NULL),
    binary = if (any(is.na(value) | !value %in% c(0, 1))) return(NULL),
    string = if (anyNA(value)) return(NULL),
    element = if (!st$sets[[id$range]]$int && anyNA(value)) return(NULL))
  sets <- st$sets
  if (call$mode == 0) {
    for (j in seq_len(d)) if (!all(cols[[j]]$canon %in% sets[[id$index[j]]]$members)) return(NULL)
  } else {
    for (j in seq_len(d)) {
      labels <- cols[[j]]$canon
      if (sets[[id$index[j]]]$int) {
        if (any(labels < wm_smallest | labels > wm_largest)) return(NULL)
      } else if (any(labels == "" & !labels %in% sets[[id$index[j]]]$members)) {
        return(NULL)
      }
    }
    # Labels are added row after row, position after position; an element value, too,
    # where its range set is one of the index sets.
    open_value <- id$values == "element" && id$range %in% id$index
    positions <- c(id$index, if (open_value) id$range)
    if (open_value) {
      v <- value
      keep <- if (is.character(v)) v != "" else !is.na(v)
      if (sets[[id$range]]$int && any(v[keep] < wm_smallest | v[keep] > wm_largest)) return(NULL)
    }
    cells <- lapply(seq_along(positions), function(j) cols[[j]]$canon)
    if (open_value) cells[[length(positions)]] <- value
    sequence <- as.vector(t(do.call(cbind, lapply(cells, as.character))))
    owner <- rep(positions, n)
    roots <- vapply(positions, wm_root, "", sets = sets)
    owner_root <- rep(roots, n)
    if (open_value) {
      # An empty value is no element, not a label.
      drop <- seq_along(owner) %% length(positions) == 0 & (is.na(sequence) | sequence == "")
      sequence <- sequence[!drop]
      owner <- owner[!drop]
      owner_root <- owner_root[!drop]
    }
    for (root in unique(roots)) {
      # Each set in this root's tree gets its labels; the root's order is that of the sequence.
      mine <- owner_root == root
      labels <- sequence[mine]
      if (sets[[root]]$int) labels <- as.integer(labels)
      sets <- wm_add_labels(sets, root, labels)
      for (set in unique(owner[mine])) {
        sub <- sequence[mine & owner == set]
        if (sets[[set]]$int) sub <- as.integer(sub)
        sets <- wm_add_labels(sets, set, sub)
      }
    }
  }
  if (id$values == "element") {
    keep <- if (is.character(value)) value != "" else !is.na(value)
    if (!all(value[keep] %in% sets[[id$range]]$members)) return(NULL)
  }
  # Rows of one tuple: the last stays; a default value removes the tuple's value.
  keys <- if (n == 0) character() else do.call(paste, c(lapply(cols[seq_len(d)], function(c) as.character(c$canon)), sep = "\r"))
  last <- !duplicated(keys, fromLast = TRUE)
  old <- st$values[[call$name]]
  if (call$write == "SetData" || length(old$keys) == 0) {
    kept <- rep(FALSE, length(old$keys))
  } else {
    kept <- !old$keys %in% keys[last]
  }
  stored <- last & !wm_is_default(id$values, value)
  vals <- value[stored]
  if (id$values == "element" && sets[[id$range]]$int || id$values %in% c("binary")) vals <- as.integer(vals)
  new <- list(keys = c(old$keys[kept], keys[stored]),
              tuples = lapply(seq_len(d), function(j) c(old$tuples[[j]][kept], cols[[j]]$canon[stored])),
              vals = c(old$vals[kept], vals))
  st$values[[call$name]] <- new
  st$sets <- sets
  st
}

wm_expected_frame <- function(st, name) {
  id <- wm_identifiers[[name]]
  v <- st$values[[name]]
  d <- length(id$index)
  numbers <- lapply(seq_len(d), function(j) {
    set <- id$index[j]
    if (st$sets[[set]]$int) v$tuples[[j]] else
      match(v$tuples[[j]], st$sets[[wm_root(st$sets, set)]]$members)
  })
  o <- if (length(v$keys)) do.call(order, unname(numbers)) else integer()
  columns <- lapply(seq_len(d), function(j) {
    x <- v$tuples[[j]][o]
    if (st$sets[[id$index[j]]]$int) as.integer(x) else as.character(x)
  })
  vals <- v$vals[o]
  vals <- switch(id$values,
    double = as.double(vals),
    int = if (any(vals == -2147483648)) as.double(vals) else as.integer(vals),
    binary = as.integer(vals),
    string = as.character(vals),
    element = if (st$sets[[id$range]]$int) as.integer(vals) else as.character(vals))
  frame <- c(columns, list(vals))
  names(frame) <- wm_names(name)
  structure(frame, class = "data.frame", row.names = .set_row_names(length(o)))
}

# ---- comparing the package with the model --------------------------------------------------

# Where a frame read differs from the one expected: NULL when identical.
wm_difference <- function(got, want) {
  if (identical(got, want)) return(NULL)
  if (!is.data.frame(got)) return("not a data frame")
  if (!identical(names(got), names(want)))
    return(paste("names", paste(names(got), collapse = ","), "instead of", paste(names(want), collapse = ",")))
  if (nrow(got) != nrow(want)) return(sprintf("%d rows instead of %d", nrow(got), nrow(want)))
  for (j in seq_along(want)) {
    if (!identical(class(got[[j]]), class(want[[j]])))
      return(sprintf("column %d is %s instead of %s", j, class(got[[j]])[1], class(want[[j]])[1]))
    same <- mapply(identical, got[[j]], want[[j]])
    if (!all(same)) {
      r <- which(!same)[1]
      show <- function(x) substr(encodeString(format(x)), 1, 80)
      return(sprintf("%d rows differ in column %d, first row %d: %s instead of %s", sum(!same), j, r,
                     show(got[[j]][r]), show(want[[j]][r])))
    }
  }
  "attributes differ"
}

wm_read <- function(name) suppressWarnings(tryCatch(GetData(name), error = function(e) e))

# Which labels each set holds, and in which order, through its probe: the members written in
# mode 0 read back in the set's order, and every other label the writes used is refused.
wm_check_sets <- function(st) {
  for (set in names(st$sets)) {
    want <- wm_ordered(st$sets, set)
    probe <- paste0("P_", set)
    got <- tryCatch({
      SetData(data.frame(x = want, v = rep(1, length(want))), probe, 0)
      GetData(probe)[[1]]
    }, error = function(e) paste("probe refused:", conditionMessage(e)))
    if (!identical(got, want)) {
      missing <- setdiff(want, got)
      extra <- setdiff(got, want)
      return(sprintf("set %s: %d labels, not the %d expected (%s); missing %s, extra %s", set,
                     length(got), length(want),
                     if (setequal(got, want)) "in another order" else "others",
                     paste(head(encodeString(as.character(missing)), 3), collapse = " "),
                     paste(head(encodeString(as.character(extra)), 3), collapse = " ")))
    }
    root <- wm_root(st$sets, set)
    if (st$sets[[set]]$int) {
      candidates <- unique(c(wm_pools$I, wm_pools$IS, st$sets[[root]]$members))
      candidates <- candidates[candidates >= wm_smallest & candidates <= wm_largest]
    } else {
      candidates <- unique(c(wm_pools[[set]], st$sets[[root]]$members,
                             if (set != "Big") c(wm_pools$A, wm_pools$B)))
      candidates <- candidates[candidates != ""]
    }
    absent <- setdiff(candidates, want)
    if (length(absent)) {
      message <- tryCatch({
        SetData(data.frame(x = absent, v = 1), probe, 0)
        "accepted"
      }, error = conditionMessage)
      counted <- regmatches(message, regexec("; ([0-9]+) of ([0-9]+) rows? ha", message))[[1]]
      if (length(counted) != 3 || counted[2] != counted[3] || as.integer(counted[2]) != length(absent))
        return(sprintf("set %s holds labels the model has not: %s", set, substr(message, 1, 200)))
    }
  }
  NULL
}

# Runs a call on the package and the model; the new state, and what disagreed (NULL if nothing).
wm_step <- function(st, call, check_all = FALSE) {
  if (!is.null(call$read_back)) {
    made <- wm_read_back(st, call)
    if (!is.null(made$problem)) return(list(state = st, problem = made$problem))
    call <- made$call
    frame <- made$frame
  } else {
    frame <- wm_frame(call)
  }
  fun <- match.fun(call$write)
  if (!is.null(call$arm)) arm_engine_refusal(call$arm, getOption("wm.engine"))
  error <- tryCatch({
    suppressWarnings(fun(frame, call$name, call$mode))
    NULL
  }, error = function(e) conditionMessage(e))
  if (!is.null(call$arm)) arm_engine_refusal(0, getOption("wm.engine"))
  next_st <- wm_apply(st, call)
  problem <- NULL
  if (is.null(next_st) && is.null(error)) problem <- "accepted a write the model refuses"
  if (!is.null(next_st) && !is.null(error))
    problem <- paste("refused a write the model accepts:", substr(error, 1, 300))
  if (is.null(next_st)) next_st <- st
  names_checked <- if (check_all) names(wm_identifiers) else call$name
  for (name in names_checked) {
    if (!is.null(problem)) break
    diff <- wm_difference(wm_read(name), wm_expected_frame(next_st, name))
    if (!is.null(diff)) problem <- paste0(name, ": ", diff)
  }
  if (is.null(problem)) problem <- wm_check_sets(next_st)
  list(state = next_st, problem = problem)
}

wm_describe_call <- function(call) {
  if (!is.null(call$read_back))
    return(sprintf("%s(%s read back as %s, %s, mode %d)", call$write, call$read_back$source,
                   call$read_back$kind, call$name, call$mode))
  sprintf("%s(%s, mode %d, %d rows%s)", call$write, call$name, call$mode, length(call$columns[[1]]$canon),
          if (is.null(call$arm)) "" else sprintf(", the engine refusing value %d", call$arm))
}

# Replays calls on a fresh copy of the project; the index of the first that disagrees and
# what, or NULL.
wm_replay <- function(calls, project, engine) {
  stopifnot(LoadVorpa(engine), OpenProject(project))
  old <- options(wm.engine = engine)
  on.exit({ CloseProject(); options(old) })
  st <- wm_new_state()
  for (i in seq_along(calls)) {
    step <- wm_step(st, calls[[i]])
    if (!is.null(step$problem)) return(list(at = i, problem = step$problem))
    st <- step$state
  }
  NULL
}

# `calls` random calls from `seed`; the calls made and the first disagreement, if any.
wm_run <- function(seed, calls, project, engine, big = TRUE, check_every = 25) {
  set.seed(seed)
  stopifnot(LoadVorpa(engine), OpenProject(project))
  old <- options(wm.engine = engine)
  on.exit({ CloseProject(); options(old) })
  st <- wm_new_state()
  made <- list()
  for (i in seq_len(calls)) {
    call <- wm_random_call(st, big)
    made[[i]] <- call
    step <- wm_step(st, call, check_all = i %% check_every == 0 || i == calls)
    if (!is.null(step$problem))
      return(list(calls = made, at = i, problem = step$problem))
    st <- step$state
  }
  list(calls = made, at = NULL, problem = NULL)
}

# Cuts a disagreeing sequence down: fewer calls, then fewer rows in each.
wm_shrink <- function(calls, project, engine) {
  fails <- function(cs) !is.null(wm_replay(cs, project, engine))
  stopifnot(fails(calls))
  r <- wm_replay(calls, project, engine)
  calls <- calls[seq_len(r$at)]
  chunk <- length(calls)
  while (chunk >= 1) {
    i <- 1
    while (i <= length(calls) - 1) {
      drop <- i:min(i + chunk - 1, length(calls) - 1)
      trial <- calls[-drop]
      if (length(trial) && fails(trial)) calls <- trial else i <- i + chunk
    }
    chunk <- chunk %/% 2
  }
  for (k in seq_along(calls)) {
    if (!is.null(calls[[k]]$read_back)) next
    n <- length(calls[[k]]$columns[[1]]$canon)
    chunk <- max(1, n %/% 2)
    while (chunk >= 1 && n > 1) {
      i <- 1
      while (i <= n) {
        keep <- setdiff(seq_len(n), i:min(i + chunk - 1, n))
        if (!length(keep)) { i <- i + chunk; next }
        trial <- calls
        trial[[k]]$columns <- lapply(trial[[k]]$columns, wm_subset_column, keep)
        if (fails(trial)) { calls <- trial; n <- length(keep) } else i <- i + chunk
      }
      chunk <- chunk %/% 2
    }
  }
  calls
}
