\name{OpenProject}
\alias{OpenProject}
\title{Open a Vorpa Project}
\description{
  Opens a project in the engine loaded by \code{\link{LoadVorpa}}.
}
\usage{
OpenProject(projectPath)
}
\arguments{
  \item{projectPath}{a character string: the project to open.}
}
\value{
  \code{TRUE} when the project is open, otherwise \code{FALSE}. Without a loaded engine the
  message \dQuote{Load Vorpa library first..} goes to the process's standard output.
}
\seealso{\code{\link{CloseProject}}}
\examples{
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  OpenProject(system.file("extdata", "transport.json", package = "vorpa4r"))
  CloseProject()
}
}
