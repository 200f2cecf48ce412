\name{LoadVorpa}
\alias{LoadVorpa}
\title{Load the Vorpa Engine Library}
\description{
  Loads the Vorpa engine library into the R process. A project that the package has open is
  closed first.
}
\usage{
LoadVorpa(path)
}
\arguments{
  \item{path}{a character string: the path of the engine library (for example
    \file{libvorpa3.so}), handed to the dynamic loader unchanged.}
}
\value{
  \code{TRUE} when the library was loaded. Otherwise \code{FALSE}, with a line on R's
  output that says why (the dynamic loader's message, or the engine functions a library
  lacks) and a warning with the same text. A load that closes the open project says so on
  R's output.
  Called from R code that a running \code{\link{GetData}}, \code{\link{SetData}} or
  \code{\link{UpdateData}} runs (a class's method, a warning handler, a finalizer), it does
  nothing and returns \code{FALSE}, with a line on R's output and a warning naming that
  call: the call goes on with the project it began with.
}
\seealso{\code{\link{OpenProject}}, \code{\link{LoadVorpaAndOpenProject}}}
\examples{
suppressWarnings(LoadVorpa(file.path(tempdir(), "no-such-library.so")))  # FALSE
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) print(LoadVorpa(engine))
}
