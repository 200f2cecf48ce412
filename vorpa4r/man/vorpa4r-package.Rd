\name{vorpa4r-package}
\alias{vorpa4r-package}
\alias{vorpa4r}
\docType{package}
\title{Read and Write Vorpa Model Data as Data Frames}
\description{
  The package loads the Vorpa engine library into R (\code{\link{LoadVorpa}}), or, inside a
  Vorpa host that runs R, reaches the engine the host has loaded. It opens and closes
  projects (\code{\link{OpenProject}}, \code{\link{CloseProject}}), reads all values of a
  model identifier into a data frame (\code{\link{GetData}}), replaces them by the rows of a
  data frame (\code{\link{SetData}}) or changes only the rows given (\code{\link{UpdateData}}).
}
\details{
  A data frame of an identifier of dimension \eqn{n} has \eqn{n + 1} columns: one per index
  position, named after its domain set and holding its labels (integers for a subset of the
  integers), then the value column. Text comes back as UTF-8 strings.

  A load or open that fails returns \code{FALSE}, writes a line saying why to R's output
  (the process's standard output in a plain R session, the host's message window inside a
  Vorpa host) and signals a warning with the same text, which front ends that hide R's output
  still show. These lines go to R's output rather than to its message stream because scripts
  and the host's logs read them there.

  The package ships a small example project, \file{transport.json}:
  \code{system.file("extdata", "transport.json", package = "vorpa4r")}.
}
\section{Environment}{
  \describe{
    \item{\env{VORPA4R_ENGINE}}{the path of the engine library that the examples and the
      package's tests load, for example \file{build/libvorpa3.so} after \command{make} in the
      source tree. Without it the examples skip the calls that need an engine; the package
      itself never reads it.}
  }
}
\examples{
engine <- Sys.getenv("VORPA4R_ENGINE")  # the engine library, e.g. build/libvorpa3.so
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  d <- GetData("Distance")
  print(d)
  SetData(transform(d, Distance = Distance * 2), "Distance", 0)
  print(GetData("Distance"))
  CloseProject()
}
}
\keyword{package}
